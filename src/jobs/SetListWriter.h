#pragma once

#include "base/CheckedFile.h"
#include "checksum/Md5Digest.h"

#include <QByteArray>

// The checksum list that a split writes beside its pieces, NAME.md5 in md5sum's format: begun
// before the first piece without a line for the whole file, given a line for each piece as that
// piece is complete, and the whole file's line last. A split stopped in any way, a killed process
// or a power loss included, so leaves a list without the whole file's line, which tells a join
// that the set is unfinished. The list is held for the whole split: a join meanwhile is refused.
class SetListWriter {
public:
    // Replaces the list of an earlier set, whose set the split is about to change, with an empty
    // list that is on the disk before the split goes on. Throws FileIoError.
    explicit SetListWriter(CheckedFile list);

    // Adds the line of a piece that is complete.
    void AddPiece(const QByteArray& name, const Md5Digest::Bytes& digest);
    // Adds the whole file's line and closes the list: the set is complete.
    void Finish(const QByteArray& name, const Md5Digest::Bytes& digest);
    // Removes the list of a complete set that keeps none.
    void Remove();

private:
    CheckedFile list;
    qint64 end = 0;
};
