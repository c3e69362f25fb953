#pragma once

#include <QFileInfo>

// A present file, not a folder; a link counts by what it leads to. Fails for the empty text.
inline bool IsExistingFile(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// A present folder; fails for the empty text.
inline bool IsExistingFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}
