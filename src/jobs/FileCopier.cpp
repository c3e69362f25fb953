#include "jobs/FileCopier.h"

#include <algorithm>
#include <utility>

namespace {
// How long a read of a stream waits for its bytes before it looks at the cancel flag again.
constexpr int StreamWaitMilliseconds = 100;
} // namespace

FileCopier::FileCopier(CopyMethod method, const std::atomic<bool>& cancel)
    : method(method)
    , cancel(cancel)
    , buffers(1, std::vector<char>(
                     size_t(method == CopyMethod::Blocks ? CopyBlockSize : FallbackBufferSize))) {}

qint64 FileCopier::CopyThroughBuffer(const CopySpan& span, qint64 copied) {
    std::vector<char>& buffer = buffers[current];
    const qint64 count = std::min(qint64(buffer.size()), span.length - copied);
    qint64 got = std::exchange(readAhead, 0);
    if (span.fromPosition != WhereItStands)
        got = span.from.ReadAt(buffer.data(), count, span.fromPosition + copied);
    else if (got == 0)
        got = ReadStream(span.from, count);
    if (span.toPosition == WhereItStands)
        span.to.Write(buffer.data(), got);
    else
        span.to.WriteAt(buffer.data(), got, span.toPosition + copied);
    if (span.digest) {
        span.digest->Add(buffer.data(), got);
        current = (current + 1) % SpanDigest::GivenBuffers;
        if (current == buffers.size())
            buffers.emplace_back(buffer.size());
    }
    return got;
}

qint64 FileCopier::ReadStream(const CheckedFile& from, qint64 count) {
    // A pipe gives a few KiB at a time; the buffer is filled first, so that each write and each
    // digest step takes a whole buffer.
    std::vector<char>& buffer = buffers[current];
    qint64 got = 0;
    while (got < count && !cancel) {
        // A pipe that gives nothing for a while must not keep a cancel waiting.
        if (!from.Readable(StreamWaitMilliseconds))
            continue;
        const qint64 read = from.Read(buffer.data() + got, count - got);
        if (read == 0)
            break;
        got += read;
    }
    return got;
}

bool FileCopier::MoreToCome(const CheckedFile& from, qint64 count) {
    if (readAhead == 0)
        readAhead = ReadStream(from, std::min(qint64(buffers[current].size()), count));
    // After a cancel, what was read ahead goes into no piece: the split ends before it.
    return readAhead > 0 && !cancel;
}

qint64 FileCopier::Copy(const CopySpan& span, FaultReason endedEarly,
                        const std::function<void(qint64 copied)>& progress) {
    const bool stream = span.fromPosition == WhereItStands;
    // The kernel copies between files at positions; a stream's bytes also go to its digest.
    bool inKernel = method == CopyMethod::Kernel && !stream && span.toPosition != WhereItStands;
    qint64 copied = 0;
    while (copied < span.length && !cancel) {
        std::optional<qint64> moved;
        if (inKernel)
            moved = span.from.CopyInKernel(span.fromPosition + copied, span.to,
                                           span.toPosition + copied,
                                           std::min(KernelCopyStep, span.length - copied));
        // Once refused, the kernel is not asked again for the same pair of files.
        inKernel = moved.has_value();
        if (!moved)
            moved = CopyThroughBuffer(span, copied);
        if (*moved == 0 && stream)
            break;
        if (*moved == 0)
            throw FileIoError(FileFault::Own(FileStep::Read, span.from.Path(), endedEarly));
        copied += *moved;
        if (clock.Due(*moved))
            progress(copied);
    }
    return copied;
}
