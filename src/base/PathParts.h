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

// `path` made whole: one relative to the working folder has that folder put before it. Unchanged
// when it is whole already, or when the working folder cannot be found.
QByteArray WholePath(const QByteArray& path);
