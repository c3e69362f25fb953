#pragma once

#include "base/FileFault.h"
#include "base/CheckedFile.h"
#include "checksum/Md5Digest.h"

#include <QString>
#include <atomic>
#include <optional>

struct FileDigest {
    std::optional<Md5Digest::Bytes> digest;
    qint64 size = 0;
    FileFault fault; // why there is no digest
};

// The MD5 of a whole regular file, read to its end whatever size it reports, its path in the
// system's bytes, empty ones included, or why there is none: the file cannot be opened or read,
// is not a regular file (unless streams are read), a split or join writes it (when the shared
// lock is taken), it shrinks while it is read, or its caller set `stop`, which is tested before
// each block and makes the digest give up.
FileDigest DigestWholeFile(const QByteArray& path, Streams streams, ReadLock lock,
                           const std::atomic<bool>& stop);

// The MD5 of what standard input holds from where it stands, read as a stream until its end or
// until `stop` is set.
FileDigest DigestStandardInput(const std::atomic<bool>& stop);

// MD5 of the whole file as 32 upper-case hex digits, or an empty string when no digest can be
// made: the file cannot be opened or read, is not a regular file, a split or join writes it, it
// shrinks while it is read, or its caller set `stop`.
QString ComputeFileMD5(const QByteArray& path, const std::atomic<bool>& stop);

// Test seam: called on the calling thread before each block of the file is read, so a test can
// change the file at an exact point of the hash. Unset in the program.
using ReadBlockHook = void (*)(qint64 blockOffset);
void SetReadBlockHookForTesting(ReadBlockHook hook);
