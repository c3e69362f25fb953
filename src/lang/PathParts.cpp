/*
 * Both parts cut just after the last "/"; without one, -1 + 1 = 0 makes everything the name.
 */
#include "PathParts.h"

namespace {
qsizetype LastDelimiter(const QString& path) {
    return path.lastIndexOf(QLatin1Char('/'));
}
} // namespace

QString FileNamePart(const QString& path) {
    return path.mid(LastDelimiter(path) + 1);
}

QString FolderPart(const QString& path) {
    return path.left(LastDelimiter(path) + 1);
}
