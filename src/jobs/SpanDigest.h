#pragma once

#include "base/CheckedFile.h"
#include "checksum/Md5Digest.h"

#include <array>
#include <atomic>
#include <future>

// The MD5 of the bytes that a job copies, made while the job copies them: of all the spans in the
// order they are started, of each span alone, or both. Each digest runs on a thread of its
// own, so that they cost the job little more than the copy or one digest alone.
class SpanDigest {
public:
    enum class Spans {
        Whole,        // the digest of all the spans together
        WholeAndEach, // that, and the digest of each span alone
        Each,         // the digest of each span alone
    };

    SpanDigest(const std::atomic<bool>& cancel, Spans spans);
    SpanDigest(const SpanDigest&) = delete;
    SpanDigest& operator=(const SpanDigest&) = delete;
    // Stops and waits for a span still being digested.
    ~SpanDigest();

    // Starts on `length` bytes of `file` at `position`, once the span before is done. The file
    // stays open until Wait, SpanFinal or Stop returns.
    void Start(const CheckedFile& file, qint64 position, qint64 length);
    // Starts on a span whose bytes are given to Add as they come, once the span before is done.
    void StartGiven();
    // Digests the next bytes of the span started by StartGiven, once the bytes before are done,
    // while the caller goes on: `bytes` must stay as they are until the next call but Start.
    void Add(const char* bytes, qint64 count);
    // Waits for the span started last; throws what its reading threw.
    void Wait();
    // Waits for the span started last and gives its own digest (WholeAndEach and Each only).
    Md5Digest::Bytes SpanFinal();
    // Gives up the span started last, and waits until its file is no longer read.
    void Stop();
    // The digest of every span so far (Whole and WholeAndEach only); throws when the digest
    // library fails.
    Md5Digest::Bytes Final();

private:
    struct Stream {
        Md5Digest digest;
        std::future<void> pending;
    };
    // Waits for the span before, and begins the next one's own digest; `path` names its file.
    void BeginSpan(const QByteArray& path);
    void DigestSpan(Md5Digest& digest, const CheckedFile& file, qint64 position, qint64 length);
    // The streams kept, whole then each; null for one not kept.
    std::array<Stream*, 2> Streams();
    static void WaitFor(Stream& stream);
    static Md5Digest::Bytes Finish(Stream& stream);

    const std::atomic<bool>& cancel;
    std::atomic<bool> stopped{false};
    std::optional<Stream> whole;
    std::optional<Stream> each;
};
