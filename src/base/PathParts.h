#pragma once

#include <QByteArray>
#include <QString>

// The one place that knows the path delimiter. On Linux it is "/" alone; a Windows build would
// add "\\" and ":" here.

// Each for a path as the window shows it and as the system's bytes, which the jobs keep.

// Everything after the last path delimiter; the whole path when it has none.
QString FileNamePart(const QString& path);
QByteArray FileNamePart(const QByteArray& path);

// Everything up to and including the last path delimiter; empty when there is none.
QString FolderPart(const QString& path);
QByteArray FolderPart(const QByteArray& path);
