#include "recovery/WindowReader.h"

#include "base/LockedFile.h"

#include <algorithm>
#include <cstring>

qint64 ReadWindow(const QByteArray& path, qint64 size, qint64 position, char* buffer,
                  qint64 length) {
    const LockedFile file = LockedFile::OpenForReading(path);
    const auto changed = [&] {
        return FileIoError(FileFault::Own(FileStep::Read, path, FaultReason::PieceChanged));
    };
    if (file.Size() != size)
        throw changed();
    const qint64 wanted = std::clamp<qint64>(size - position, 0, length);
    const qint64 got = wanted > 0 ? file.ReadAt(buffer, wanted, position) : 0;
    if (got != wanted)
        throw changed();
    std::memset(buffer + got, 0, std::size_t(length - got));
    return got;
}
