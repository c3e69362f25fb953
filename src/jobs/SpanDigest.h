#pragma once

#include "base/CheckedFile.h"
#include "jobs/DigestThread.h"

#include <atomic>

// The MD5 of the bytes that a job copies, made while the job copies them: of all the spans in the
// order they are started, of each span alone, or both. They run on one thread, started once, side
// by side in one pass, so that they cost the job little more than the copy or one digest alone.
class SpanDigest {
public:
    enum class Spans {
        Whole,        // the digest of all the spans together
        WholeAndEach, // that, and the digest of each span alone
        Each,         // the digest of each span alone
    };

    // How many buffers a caller of Add gives in turn, so that it reads the next bytes while the
    // digests are still on the ones before.
    static constexpr int GivenBuffers = 4;

    SpanDigest(const std::atomic<bool>& cancel, Spans spans);
    SpanDigest(const SpanDigest&) = delete;
    SpanDigest& operator=(const SpanDigest&) = delete;
    // Stops and waits for a span still being digested: the thread does so as it is destroyed.
    ~SpanDigest() = default;

    // Starts on `length` bytes of `file` at `position`, once the span before is done. The file
    // stays open until Wait, SpanFinal or Stop returns.
    void Start(const CheckedFile& file, qint64 position, qint64 length);
    // Starts on a span whose bytes are given to Add as they come, once the span before is done.
    void StartGiven();
    // Digests the next bytes of the span started by StartGiven while the caller goes on; throws
    // what the digest of bytes given before threw. Returns once only the bytes of this call and
    // the GivenBuffers - 2 before are left to digest: those must stay as they are, while the
    // buffer given GivenBuffers - 1 calls before this one may be filled again.
    void Add(const char* bytes, qint64 count);
    // Waits for the span started last; throws what its reading threw.
    void Wait();
    // Waits for the span started last and gives its own digest (WholeAndEach and Each).
    Md5Hash SpanFinal();
    // Gives up the span started last, and waits until its file is no longer read.
    void Stop();
    // The digest of every span so far (Whole and WholeAndEach).
    Md5Hash Final();

private:
    // Waits for the span before, and begins the next one's own digest.
    void BeginSpan();

    const Spans spans;
    DigestThread thread;
};
