#pragma once

#include "base/CheckedFile.h"
#include "recovery/SliceHasher.h"

#include <QByteArray>
#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// The files that a job reads a window at a time, every window of every file in turn. The first
// files asked for stay open, and held shared, from one window to the next, up to `keptOpen`
// (by default half the descriptors that the process may open, so that a set of thousands of
// pieces leaves the rest of the program its own); each file beyond them is opened again for
// each read.
class WindowFiles {
public:
    explicit WindowFiles(std::size_t keptOpen = DefaultKeptOpen());
    static std::size_t DefaultKeptOpen();

    // The file at `path`, open for reading. Where `size` is given, a file that does not hold
    // that many bytes as it is opened throws FileIoError (PieceChanged).
    const CheckedFile& Open(const QByteArray& path, std::optional<qint64> size = std::nullopt);

    // Reads `count` bytes at `position` of the file at `path` into `buffer` and fills the rest
    // of its `window` bytes with zeros, as a slice is padded past its file's end. Throws
    // FileIoError when it cannot be read, or (PieceChanged) when it no longer holds `size` bytes.
    void ReadWindow(const QByteArray& path, qint64 size, qint64 position, qint64 count,
                    char* buffer, qint64 window);

private:
    std::size_t keptOpen;
    std::map<QByteArray, CheckedFile> kept;
    std::optional<CheckedFile> passing; // the last file beyond those kept open
};

// How many bytes of the window at `offset` in the slice that starts at `sliceStart` lie within
// a file of `size` bytes.
qint64 BytesInWindow(qint64 size, qint64 sliceStart, qint64 offset, qint64 window);

// Reads the `bytes` bytes of a slice at `start` of `file` a block of `block`'s size at a time,
// hands each block to `each`, and gives the slice's checksums, padded with zeros to `sliceSize`:
// of what the file held, should it end early. Throws RecoveryCancelled when `cancel` is set.
SliceChecksum ReadSlice(const CheckedFile& file, qint64 start, qint64 bytes, qint64 sliceSize,
                        std::vector<char>& block, const std::atomic<bool>& cancel,
                        const std::function<void(const char* block, qint64 count)>& each);

// A block for ReadSlice, allocated once for every slice that a job reads.
std::vector<char> SliceReadBlock();
