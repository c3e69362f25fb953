#pragma once

#include "base/JobOutcome.h"
#include "checksum/Md5Digest.h"
#include "jobs/PieceNames.h"

#include <map>
#include <vector>

// What the checksum list beside a set asks of its join: the digest of each piece that it lists,
// and of the joined file. A list may give a file more than one line; each of them must match, as
// 'md5sum -c' checks each line.
class ListedSet {
public:
    // Reads the list beside `set` once, for the join of its pieces 1 to `pieceCount` into a file
    // named `joinedName`. Throws FileIoError naming the list when it cannot be used: it cannot be
    // read, is empty or too large to be a list of this set, holds no line in md5sum's format, or
    // lists pieces but not the joined file, so that the split which wrote it did not finish; and
    // naming a piece that is there but not listed, or listed but not there.
    static ListedSet Read(const PieceSet& set, qint64 pieceCount, const QByteArray& joinedName);

    // What the join says of the list: there is none, it names only other files, or it checks
    // the join (Matched, once every check has passed).
    const ChecksumCheck& Check() const { return check; }
    bool ChecksWhole() const { return !whole.empty(); }
    bool ChecksPieces() const { return !pieces.empty(); }
    // Throw a DigestDiffers fault naming the file when `found` differs from a line for it.
    void CheckPiece(qint64 k, const Md5Digest::Bytes& found) const;
    void CheckWhole(const QByteArray& joinedFile, const Md5Digest::Bytes& found) const;

private:
    explicit ListedSet(PieceSet set)
        : set(std::move(set)) {}
    void CheckAgainst(const QByteArray& path, const std::vector<Md5Digest::Bytes>& lines,
                      const Md5Digest::Bytes& found) const;

    PieceSet set;
    ChecksumCheck check;
    std::vector<Md5Digest::Bytes> whole;                    // the joined file's lines
    std::map<qint64, std::vector<Md5Digest::Bytes>> pieces; // each listed piece's lines
};
