#pragma once

#include "Md5Digest.h"

#include <QString>
#include <optional>

// The MD5 of a whole regular file, empty ones included, or why there is none: the file cannot be
// opened or read, is not a regular file, a split or join holds it, it shrinks while it is read,
// or the program is closing.
struct FileDigest {
    std::optional<Md5Digest::Bytes> digest;
    qint64 size = 0;
    QString reason; // when there is no digest
};
FileDigest DigestWholeFile(const QString& path);

// MD5 of the whole file as 32 upper-case hex digits, or an empty string when no digest can be
// made: the file cannot be opened or read, is not a regular file, a split or join holds it, it
// shrinks while it is read, or the program is closing.
QString ComputeFileMD5(const QString& path);

// Test seam: called on the calling thread before each view of the file is read, so a test can
// change the file at an exact point of the hash. Unset in the program.
using ViewReadHook = void (*)(qint64 viewOffset);
void SetViewReadHookForTesting(ViewReadHook hook);
