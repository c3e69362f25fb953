#include "jobs/SpanDigest.h"

#include <algorithm>
#include <vector>

namespace {
// Large enough that the digest, not the reading, sets the pace.
constexpr qint64 DigestBufferSize = 1024 * 1024;

void FailDigest(const CheckedFile& file) {
    throw FileIoError(FileFault::Own(FileStep::Read, file.Path(), FaultReason::DigestFailed));
}
} // namespace

SpanDigest::SpanDigest(const std::atomic<bool>& cancel)
    : cancel(cancel) {
    if (!digest.Init())
        throw FileIoError(FileFault::Own(FileStep::None, {}, FaultReason::DigestFailed));
}

SpanDigest::~SpanDigest() {
    Stop();
}

void SpanDigest::DigestSpan(const CheckedFile& file, qint64 position, qint64 length) {
    std::vector<char> buffer(size_t(std::min(DigestBufferSize, length)));
    for (qint64 done = 0; done < length && !cancel && !stopped;) {
        const qint64 got = file.ReadAt(
            buffer.data(), std::min(qint64(buffer.size()), length - done), position + done);
        // A file that ends early is the copy's to report, which reads the same bytes.
        if (got == 0)
            return;
        if (!digest.Update(buffer.data(), size_t(got)))
            FailDigest(file);
        done += got;
    }
}

void SpanDigest::Start(const CheckedFile& file, qint64 position, qint64 length) {
    Wait();
    pending = std::async(std::launch::async,
                         [this, &file, position, length] { DigestSpan(file, position, length); });
}

void SpanDigest::Wait() {
    if (pending.valid())
        pending.get();
}

void SpanDigest::Stop() {
    stopped = true;
    if (pending.valid())
        pending.wait();
}

Md5Digest::Bytes SpanDigest::Final() {
    Wait();
    const auto bytes = digest.Final();
    if (!bytes)
        throw FileIoError(FileFault::Own(FileStep::None, {}, FaultReason::DigestFailed));
    return *bytes;
}
