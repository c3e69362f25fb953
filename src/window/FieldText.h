#pragma once

#include <QByteArray>
#include <QString>

// The text less every character of code 32 or below (blanks and control characters) at both ends,
// as the join's paths are taken from their fields.
QString TrimControlAndBlanks(const QString& text);
// The same for a path as the system's bytes: bytes of value 32 or below go, every other byte stays.
QByteArray TrimControlAndBlanks(const QByteArray& path);
