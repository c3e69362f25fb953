/*
 * Fills a buffer with part of a file and zeros the rest, and works out how many bytes of a window
 * lie inside the file.
 */
#include "recovery/WindowReader.h"

#include "base/LockedFile.h"

#include <algorithm>
#include <cstring>

void ReadWindow(const QByteArray& path, qint64 size, qint64 position, qint64 count, char* buffer,
                qint64 window) {
    if (count > 0) {
        const LockedFile file = LockedFile::OpenForReading(path);
        if (file.Size() != size || file.ReadAt(buffer, count, position) != count)
            throw FileIoError(FileFault::Own(FileStep::Read, path, FaultReason::PieceChanged));
    }
    std::memset(buffer + count, 0, std::size_t(window - count));
}

qint64 BytesInWindow(qint64 size, qint64 sliceStart, qint64 offset, qint64 window) {
    // Size 10, slice start 8, offset 0 and window 4 give 2; a start past the end gives 0.
    return std::clamp<qint64>(size - sliceStart - offset, 0, window);
}
