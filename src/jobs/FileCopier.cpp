#include "jobs/FileCopier.h"

#include <algorithm>

FileCopier::FileCopier(CopyMethod method, const std::atomic<bool>& cancel)
    : method(method)
    , cancel(cancel)
    , buffer(size_t(method == CopyMethod::Blocks ? CopyBlockSize : FallbackBufferSize)) {}

qint64 FileCopier::CopyThroughBuffer(const CopySpan& span, qint64 copied) {
    const qint64 count = std::min(qint64(buffer.size()), span.length - copied);
    const qint64 got = span.from.ReadAt(buffer.data(), count, span.fromPosition + copied);
    span.to.WriteAt(buffer.data(), got, span.toPosition + copied);
    return got;
}

qint64 FileCopier::Copy(const CopySpan& span, FaultReason endedEarly,
                        const std::function<void(qint64 copied)>& progress) {
    bool inKernel = method == CopyMethod::Kernel;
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
        if (*moved == 0)
            throw FileIoError(FileFault::Own(FileStep::Read, span.from.Path(), endedEarly));
        copied += *moved;
        if (clock.Due(*moved))
            progress(copied);
    }
    return copied;
}
