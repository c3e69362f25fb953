/*
 * Cuts paths at the last delimiter and makes relative ones whole, by text alone: no links or ".."
 * are resolved.
 */
#include "base/PathParts.h"

#include <cstdlib>
#include <unistd.h>

namespace {

template <typename Path> qsizetype LastDelimiter(const Path& path) {
    // Gives -1 without a delimiter, so the callers' + 1 yields 0: the whole path as file name, an
    // empty folder. "a/b" gives 1, hence "b" and "a/".
    return path.lastIndexOf('/');
}

} // namespace

QString FileNamePart(const QString& path) {
    return path.mid(LastDelimiter(path) + 1);
}

QByteArray FileNamePart(const QByteArray& path) {
    return path.mid(LastDelimiter(path) + 1);
}

QString FolderPart(const QString& path) {
    return path.left(LastDelimiter(path) + 1);
}

QByteArray FolderPart(const QByteArray& path) {
    return path.left(LastDelimiter(path) + 1);
}

QByteArray WholePath(const QByteArray& path) {
    if (path.startsWith('/'))
        return path;
    // With a null buffer glibc allocates one of the right size, which must be freed here.
    char* const folder = ::getcwd(nullptr, 0);
    if (folder == nullptr)
        return path;
    const QByteArray whole = QByteArray(folder) + '/' + path;
    std::free(folder);
    return whole;
}
