#include "jobs/ListedSet.h"

#include "base/PathParts.h"
#include "checksum/Md5List.h"

namespace {

// Far above the longest line that names a piece, however long its name: a list larger than that
// for each piece is no list of the set.
constexpr qint64 LargestLinePerPiece = 4096;
constexpr qint64 LargestListBesides = 64 * 1024;

// A list or a piece that the list's own words rule out; no step of reading or writing failed.
[[noreturn]] void Refuse(const QByteArray& path, FaultReason reason, const QByteArray& other) {
    throw FileIoError(FileFault::Own(FileStep::None, path, reason, other));
}

} // namespace

ListedSet ListedSet::Read(const PieceSet& set, qint64 pieceCount, const QByteArray& joinedName) {
    ListedSet listed(set);
    listed.check.list = set.ChecksumFileName();
    const QByteArray& path = listed.check.list;
    const Md5ListRead read =
        ReadMd5List(path, LargestListBesides + (pieceCount + 1) * LargestLinePerPiece);
    if (std::holds_alternative<NoMd5List>(read))
        return listed;
    if (const auto* fault = std::get_if<FileFault>(&read))
        throw FileIoError(*fault);
    const auto& entries = std::get<std::vector<ListedDigest>>(read);
    for (const ListedDigest& entry : entries) {
        if (entry.name == joinedName)
            listed.whole.push_back(entry.digest);
        else if (const auto k = set.NumberOf(entry.name))
            listed.pieces[*k].push_back(entry.digest);
    }
    if (listed.whole.empty() && listed.pieces.empty()) {
        listed.check.result = ChecksumCheck::Result::Unchecked;
        listed.check.why =
            FileFault::Own(FileStep::None, path, FaultReason::ListNamesOther, entries.front().name);
        return listed;
    }
    if (listed.whole.empty())
        Refuse(path, FaultReason::ListUnfinished, set.PieceName(listed.pieces.rbegin()->first));
    listed.check.result = ChecksumCheck::Result::Matched;
    if (!listed.ChecksPieces())
        return listed;
    // Every piece of the set, and only those, as the split that wrote the list made them.
    for (qint64 k = 1; k <= pieceCount; ++k)
        if (!listed.pieces.contains(k))
            Refuse(set.PieceName(k), FaultReason::PieceNotListed, path);
    if (listed.pieces.rbegin()->first > pieceCount)
        Refuse(set.PieceName(pieceCount + 1), FaultReason::ListedPieceMissing, path);
    return listed;
}

void ListedSet::CheckAgainst(const QByteArray& path, const std::vector<Md5Digest::Bytes>& lines,
                             const Md5Digest::Bytes& found) const {
    for (const Md5Digest::Bytes& wanted : lines)
        if (wanted != found)
            throw FileIoError(FileFault::Compared(FileStep::None, path, FaultReason::DigestDiffers,
                                                  DigestHex(found), DigestHex(wanted), check.list));
}

void ListedSet::CheckPiece(qint64 k, const Md5Digest::Bytes& found) const {
    CheckAgainst(set.PieceName(k), pieces.at(k), found);
}

void ListedSet::CheckWhole(const QByteArray& joinedFile, const Md5Digest::Bytes& found) const {
    CheckAgainst(joinedFile, whole, found);
}
