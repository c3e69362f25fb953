#pragma once

#include "base/CheckedFile.h"
#include "checksum/Md5Digest.h"

#include <atomic>
#include <future>

// The MD5 of the bytes that a job copies, made on a thread of its own while the job copies them,
// so that the digest costs the job little more than the copy or the digest alone. The spans are
// digested in the order they are started, one at a time.
class SpanDigest {
public:
    explicit SpanDigest(const std::atomic<bool>& cancel);
    SpanDigest(const SpanDigest&) = delete;
    SpanDigest& operator=(const SpanDigest&) = delete;
    // Stops and waits for a span still being digested.
    ~SpanDigest();

    // Starts on `length` bytes of `file` at `position`, once the span before is done. The file
    // stays open until Wait or Stop returns.
    void Start(const CheckedFile& file, qint64 position, qint64 length);
    // Waits for the span started last; throws what its reading threw.
    void Wait();
    // Gives up the span started last, and waits until its file is no longer read.
    void Stop();
    // The digest of every span so far; throws when the digest library fails.
    Md5Digest::Bytes Final();

private:
    void DigestSpan(const CheckedFile& file, qint64 position, qint64 length);

    const std::atomic<bool>& cancel;
    std::atomic<bool> stopped{false};
    Md5Digest digest;
    std::future<void> pending;
};
