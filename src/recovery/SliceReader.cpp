/*
 * Reads slices from disk in two ways. WindowFiles serves jobs that return to the same files window
 * after window, while ReadSlice goes through one slice from start to end and digests it on the
 * way. Both pad with zeros past a file's end, so that a short last slice counts as a full one.
 */
#include "recovery/SliceReader.h"

#include "recovery/RecoveryGuard.h"

#include <algorithm>
#include <cstring>
#include <sys/resource.h>

WindowFiles::WindowFiles(std::size_t keptOpen)
    : keptOpen(keptOpen) {}

std::size_t WindowFiles::DefaultKeptOpen() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    // Unlimited counts as a million; no set has that many files.
    const rlim_t descriptors = limit.rlim_cur == RLIM_INFINITY ? 1000000 : limit.rlim_cur;
    return std::size_t(descriptors / 2);
}

const CheckedFile& WindowFiles::Open(const QByteArray& path, std::optional<qint64> size) {
    if (const auto found = kept.find(path); found != kept.end())
        return found->second;
    CheckedFile file = CheckedFile::OpenForReading(path);
    if (size && file.Size() != *size)
        throw FileIoError(FileFault::Own(FileStep::Read, path, FaultReason::PieceChanged));
    if (std::size_t(kept.size()) < keptOpen)
        return kept.emplace(path, std::move(file)).first->second;
    // Closes the last file opened beyond the limit, so a reference to it from an earlier Open is
    // no longer valid; those to kept files are, as a std::map never moves its elements.
    passing.reset();
    return passing.emplace(std::move(file));
}

void WindowFiles::ReadWindow(const QByteArray& path, qint64 size, qint64 position, qint64 count,
                             char* buffer, qint64 window) {
    // With a count of 0 the file is not even opened, and the window is all zeros.
    if (count > 0 && Open(path, size).ReadAt(buffer, count, position) != count)
        throw FileIoError(FileFault::Own(FileStep::Read, path, FaultReason::PieceChanged));
    std::memset(buffer + count, 0, std::size_t(window - count));
}

qint64 BytesInWindow(qint64 size, qint64 sliceStart, qint64 offset, qint64 window) {
    // With 100 bytes in the file, a slice from 64 and windows of 32, offset 32 gives 4; offset 64
    // gives -28, clamped to 0.
    return std::clamp<qint64>(size - sliceStart - offset, 0, window);
}

std::vector<char> SliceReadBlock() {
    return std::vector<char>(1024 * 1024);
}

SliceChecksum ReadSlice(const CheckedFile& file, qint64 start, qint64 bytes, qint64 sliceSize,
                        std::vector<char>& block, const std::atomic<bool>& cancel,
                        const std::function<void(const char* block, qint64 count)>& each) {
    SliceHasher hasher;
    for (qint64 at = 0; at < bytes;) {
        StopIfCancelled(cancel);
        const qint64 got =
            file.ReadAt(block.data(), std::min(qint64(block.size()), bytes - at), start + at);
        if (got == 0)
            break;
        hasher.Add(block.data(), std::size_t(got));
        each(block.data(), got);
        at += got;
    }
    hasher.AddZeros(std::size_t(sliceSize - bytes));
    return hasher.Finish();
}
