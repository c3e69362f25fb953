#include "recovery/SliceReader.h"

#include "recovery/RecoveryGuard.h"

#include <algorithm>
#include <cstring>
#include <vector>

void ReadWindow(const QByteArray& path, qint64 size, qint64 position, qint64 count, char* buffer,
                qint64 window) {
    if (count > 0) {
        const CheckedFile file = CheckedFile::OpenForReading(path);
        if (file.Size() != size || file.ReadAt(buffer, count, position) != count)
            throw FileIoError(FileFault::Own(FileStep::Read, path, FaultReason::PieceChanged));
    }
    std::memset(buffer + count, 0, std::size_t(window - count));
}

qint64 BytesInWindow(qint64 size, qint64 sliceStart, qint64 offset, qint64 window) {
    return std::clamp<qint64>(size - sliceStart - offset, 0, window);
}

SliceChecksum ReadSlice(const CheckedFile& file, qint64 start, qint64 bytes, qint64 sliceSize,
                        const std::atomic<bool>& cancel,
                        const std::function<void(const char* block, qint64 count)>& each) {
    constexpr qint64 ReadBlock = 1024 * 1024;
    std::vector<char> block(std::size_t(std::clamp<qint64>(bytes, 1, ReadBlock)));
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
