#pragma once

#include "base/PathParts.h"

#include <QByteArray>
#include <optional>
#include <vector>

// The names of one piece set, on the paths' bytes: piece k is its prefix followed by k
// (name.001 … name.009, name.0010, …), and joined it is named after the file that was split.
class PieceSet {
public:
    // The set that splitting `sourceFile` into `destFolder` writes. The folder is used as it is:
    // nothing adds a path delimiter.
    static PieceSet FromSource(const QByteArray& destFolder, const QByteArray& sourceFile);
    // The set that `piecePath` belongs to. A name ending in ".00" and a number from 10 up is that
    // piece of its set; any other path less its last character is the prefix, and a name of 4
    // characters or more less its last 4 is the joined name (a shorter one is kept whole).
    static PieceSet FromPiece(const QByteArray& piecePath);

    const QByteArray& Prefix() const { return prefix; }
    QByteArray PieceName(qint64 k) const;
    // `destFolder` followed by the name of the file that the set was split from.
    QByteArray JoinedFileName(const QByteArray& destFolder) const;
    // The list of the set's checksum beside its pieces: the joined name followed by ".md5".
    QByteArray ChecksumFileName() const;
    // The index of the set's recovery files beside its pieces: the joined name followed by
    // ".par2".
    QByteArray RecoveryIndexName() const;
    // The number k of the piece that the file name `name` (no folder) gives in this set.
    std::optional<qint64> NumberOf(QByteArrayView name) const;
    // The numbers k, in rising order, for which the prefix's folder holds an entry named the
    // prefix's file name part followed by k written without leading zeros; one listing of the
    // folder. Only those found before a failure when the folder cannot be listed to its end, and
    // then the system's reason in `listingError`, when given.
    std::vector<qint64> ExistingNumbers(int* listingError = nullptr) const;

private:
    PieceSet(QByteArray prefix, QByteArray joinedName)
        : prefix(std::move(prefix))
        , joinedName(std::move(joinedName)) {}

    QByteArray prefix;
    QByteArray joinedName; // a file name part
};

// True when `path` names a piece as a split names it: a file name of a name, ".00" and a piece
// number from 1 up without leading zeros (name.001, name.0010, …).
bool IsPieceName(const QByteArray& path);

// Whether `a` comes before `b` among the pieces of a set: piece 9 before piece 10, the other
// names of a folder by their length and then their bytes.
bool InPieceOrder(const QByteArray& a, const QByteArray& b);

// DestFolder + file name part of SourceFile + ".00" + n.
QByteArray PieceFileName(const QByteArray& destFolder, const QByteArray& sourceFile, qint64 n);
// The prefix of the set that `piecePath` belongs to.
QByteArray PiecePrefix(const QByteArray& piecePath);
// DestFolder + the name of the file that the set of `piecePath` was split from.
QByteArray JoinedFileName(const QByteArray& destFolder, const QByteArray& piecePath);
