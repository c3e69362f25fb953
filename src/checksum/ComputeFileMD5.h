#pragma once

#include "base/FileFault.h"
#include "checksum/Md5Digest.h"

#include <QString>
#include <optional>

struct FileDigest {
    std::optional<Md5Digest::Bytes> digest;
    qint64 size = 0;
    FileFault fault; // why there is no digest
};

// Whether a pipe or a device is read to its end like md5sum does, or refused as not a file.
enum class Streams { Refused, Read };

// The MD5 of a whole regular file, its path in the system's bytes, empty ones included, or why
// there is none: the file cannot be opened or read, is not a regular file (unless streams are
// read), a split or join holds it, it shrinks while it is read, or the program is closing.
FileDigest DigestWholeFile(const QByteArray& path, Streams streams = Streams::Refused);

// The MD5 of what standard input holds from where it stands, read as a stream.
FileDigest DigestStandardInput();

// MD5 of the whole file as 32 upper-case hex digits, or an empty string when no digest can be
// made: the file cannot be opened or read, is not a regular file, a split or join holds it, it
// shrinks while it is read, or the program is closing.
QString ComputeFileMD5(const QByteArray& path);

// Test seam: called on the calling thread before each view of the file is read, so a test can
// change the file at an exact point of the hash. Unset in the program.
using ViewReadHook = void (*)(qint64 viewOffset);
void SetViewReadHookForTesting(ViewReadHook hook);
