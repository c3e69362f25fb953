#include "jobs/SpanDigest.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {
// Large enough that the digest, not the reading, sets the pace.
constexpr qint64 DigestBufferSize = 1024 * 1024;
// A span smaller than this is digested on the job's own thread when it is waited for: starting a
// thread for it would cost more than the digest itself.
constexpr qint64 SmallestSpanOnAThread = 64 * 1024;

[[noreturn]] void FailDigest(const QByteArray& path) {
    throw FileIoError(FileFault::Own(path.isEmpty() ? FileStep::None : FileStep::Read, path,
                                     FaultReason::DigestFailed));
}
} // namespace

SpanDigest::SpanDigest(const std::atomic<bool>& cancel, Spans spans)
    : cancel(cancel) {
    if (spans != Spans::Each && !whole.emplace().digest.Init())
        FailDigest({});
    if (spans != Spans::Whole)
        each.emplace();
}

std::array<SpanDigest::Stream*, 2> SpanDigest::Streams() {
    return {whole ? &*whole : nullptr, each ? &*each : nullptr};
}

SpanDigest::~SpanDigest() {
    Stop();
}

void SpanDigest::DigestSpan(Md5Digest& digest, const CheckedFile& file, qint64 position,
                            qint64 length) {
    std::vector<char> buffer(size_t(std::clamp(length, qint64(1), DigestBufferSize)));
    for (qint64 done = 0; done < length && !cancel && !stopped;) {
        const qint64 got = file.ReadAt(
            buffer.data(), std::min(qint64(buffer.size()), length - done), position + done);
        // A file that ends early is the copy's to report, which reads the same bytes.
        if (got == 0)
            return;
        if (!digest.Update(buffer.data(), size_t(got)))
            FailDigest(file.Path());
        done += got;
    }
}

void SpanDigest::BeginSpan(const QByteArray& path) {
    Wait();
    if (each && !each->digest.Init())
        FailDigest(path);
}

void SpanDigest::Start(const CheckedFile& file, qint64 position, qint64 length) {
    BeginSpan(file.Path());
    const auto policy = length < SmallestSpanOnAThread ? std::launch::deferred : std::launch::async;
    for (Stream* stream : Streams())
        if (stream)
            stream->pending = std::async(policy, [this, stream, &file, position, length] {
                DigestSpan(stream->digest, file, position, length);
            });
}

void SpanDigest::StartGiven() {
    BeginSpan({});
}

void SpanDigest::Add(const char* bytes, qint64 count) {
    Wait();
    const auto policy = count < SmallestSpanOnAThread ? std::launch::deferred : std::launch::async;
    for (Stream* stream : Streams())
        if (stream)
            stream->pending = std::async(policy, [stream, bytes, count] {
                if (!stream->digest.Update(bytes, size_t(count)))
                    FailDigest({});
            });
}

void SpanDigest::WaitFor(Stream& stream) {
    if (stream.pending.valid())
        stream.pending.get();
}

void SpanDigest::Wait() {
    // Both are waited for before either throws: neither may read a file that is closed meanwhile.
    for (Stream* stream : Streams())
        if (stream && stream->pending.valid())
            stream->pending.wait();
    for (Stream* stream : Streams())
        if (stream)
            WaitFor(*stream);
}

Md5Digest::Bytes SpanDigest::Finish(Stream& stream) {
    WaitFor(stream);
    const auto bytes = stream.digest.Final();
    if (!bytes)
        FailDigest({});
    return *bytes;
}

Md5Digest::Bytes SpanDigest::SpanFinal() {
    Wait();
    return Finish(*each);
}

void SpanDigest::Stop() {
    stopped = true;
    for (Stream* stream : Streams())
        if (stream && stream->pending.valid())
            stream->pending.wait();
}

Md5Digest::Bytes SpanDigest::Final() {
    Wait();
    return Finish(*whole);
}
