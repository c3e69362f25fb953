#pragma once

#include <QByteArray>

// Reads `length` bytes at `position` of the file at `path` into `buffer`, zeros past the file's
// end, and returns the bytes the file gave. The file is opened for this read alone, so that a set
// of thousands of pieces never holds thousands of files open. Throws FileIoError when it cannot
// be read, or (PieceChanged) when it no longer holds `size` bytes.
qint64 ReadWindow(const QByteArray& path, qint64 size, qint64 position, char* buffer,
                  qint64 length);
