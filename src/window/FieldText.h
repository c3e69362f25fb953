#pragma once

#include <QString>

// The text less every character of code 32 or below (blanks and control characters) at both ends,
// as the join's paths are taken from their fields.
QString TrimControlAndBlanks(const QString& text);
