#pragma once

#include <QString>

// The one place that knows the path delimiter. On Linux it is "/" alone; a Windows build would
// add "\\" and ":" here.

// Everything after the last path delimiter; the whole path when it has none.
QString FileNamePart(const QString& path);

// Everything up to and including the last path delimiter; empty when there is none.
QString FolderPart(const QString& path);
