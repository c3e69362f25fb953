#pragma once

#include "base/CheckedFile.h"
#include "jobs/Progress.h"
#include "jobs/SpanDigest.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <vector>

// The most bytes that one read and one write of a split or join move.
inline constexpr qint64 CopyBlockSize = 4096;

// How a job moves its bytes from one file to another.
enum class CopyMethod {
    // Through one CopyBlockSize buffer: one read and one write per block.
    Blocks,
    // Inside the kernel, which shares the blocks where the filesystem can; a pair of files that
    // the kernel cannot copy between is read and written through a large buffer instead.
    Kernel,
};

// The most bytes that one step of an in-kernel copy moves: small enough that a cancel and the
// progress report act within a fraction of a second even on a slow disk.
inline constexpr qint64 KernelCopyStep = 16 * 1024 * 1024;
// The buffer of the read/write copy that stands in where the kernel cannot copy.
inline constexpr qint64 FallbackBufferSize = 1024 * 1024;

// The position of a pipe, or any file read or written from where it stands.
inline constexpr qint64 WhereItStands = -1;

// One stretch of a job's copy: `length` bytes of `from` at `fromPosition` into `to` at
// `toPosition`. A `from` read where it stands gives up to `length` bytes, fewer only at its end,
// and hands them to `digest` too, since they cannot be read a second time.
struct CopySpan {
    const CheckedFile& from;
    qint64 fromPosition;
    const CheckedFile& to;
    qint64 toPosition;
    qint64 length;
    SpanDigest* digest = nullptr;
};

// The copy loop of the split and the join: every read and write checked, the cancel flag read
// before each step, the bytes done reported every tenth of a second.
class FileCopier {
public:
    FileCopier(CopyMethod method, const std::atomic<bool>& cancel);

    // Copies the span and returns the bytes copied: all of them, or fewer after a cancel or at
    // the end of a `from` read where it stands. `progress` gets the bytes of this span done so
    // far whenever a report is due. When a `from` read at a position ends early, throws a read
    // fault of `from` with the reason `endedEarly`.
    qint64 Copy(const CopySpan& span, FaultReason endedEarly,
                const std::function<void(qint64 copied)>& progress);

    // Whether `from`, read where it stands, has bytes left and the job goes on: reads up to
    // `count` of them ahead, for the next Copy from it to begin with. A span copied next is begun
    // only when there is something to copy into it.
    bool MoreToCome(const CheckedFile& from, qint64 count);

private:
    // Reads `count` bytes of a stream into the buffer, waiting for them as long as the job is not
    // cancelled; fewer at its end, or once cancelled.
    qint64 ReadStream(const CheckedFile& from, qint64 count);
    // Moves the next bytes of the span through the buffer; 0 at the end of `from`.
    qint64 CopyThroughBuffer(const CopySpan& span, qint64 copied);

    CopyMethod method;
    const std::atomic<bool>& cancel;
    // The bytes go through one buffer; a stream's go through SpanDigest::GivenBuffers of them in
    // turn, so that its next bytes are read while the digests are still on the ones before.
    std::vector<std::vector<char>> buffers;
    std::size_t current = 0; // the buffer read into next
    qint64 readAhead = 0;    // the bytes at its start that MoreToCome read
    ProgressClock clock;
};
