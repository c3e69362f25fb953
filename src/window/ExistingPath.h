#pragma once

#include <QByteArray>
#include <sys/stat.h>

// A present file, not a folder; a link counts by what it leads to. Fails for the empty path.
inline bool IsExistingFile(const QByteArray& path) {
    struct stat status {};
    return !path.isEmpty() && ::stat(path.constData(), &status) == 0 && S_ISREG(status.st_mode);
}

// A present folder; fails for the empty path.
inline bool IsExistingFolder(const QByteArray& path) {
    struct stat status {};
    return !path.isEmpty() && ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}
