#pragma once

#include "base/CheckedFile.h"
#include "recovery/SliceHasher.h"

#include <QByteArray>
#include <atomic>
#include <functional>

// Reads `count` bytes at `position` of the file at `path` into `buffer` and fills the rest of its
// `window` bytes with zeros, as a slice is padded past its file's end. The file is opened for
// this read alone, so that a set of thousands of pieces never holds thousands of files open.
// Throws FileIoError when it cannot be read, or (PieceChanged) when it no longer holds `size`
// bytes.
void ReadWindow(const QByteArray& path, qint64 size, qint64 position, qint64 count, char* buffer,
                qint64 window);

// How many bytes of the window at `offset` in the slice that starts at `sliceStart` lie within
// a file of `size` bytes.
qint64 BytesInWindow(qint64 size, qint64 sliceStart, qint64 offset, qint64 window);

// Reads the `bytes` bytes of a slice at `start` of `file` a block at a time, hands each block to
// `each`, and gives the slice's checksums, padded with zeros to `sliceSize`: of what the file
// held, should it end early. Throws RecoveryCancelled when `cancel` is set.
SliceChecksum ReadSlice(const CheckedFile& file, qint64 start, qint64 bytes, qint64 sliceSize,
                        const std::atomic<bool>& cancel,
                        const std::function<void(const char* block, qint64 count)>& each);
