#pragma once

#include "base/PathParts.h"

#include <QByteArray>
#include <vector>

// The name rules of a piece set, on the paths' bytes. Pure functions, but for
// ExistingPieceNumbers.

// DestFolder + file name part of SourceFile + ".00" + n: name.001 … name.009, name.0010, …
QByteArray PieceFileName(const QByteArray& destFolder, const QByteArray& sourceFile, qint64 n);

// Piece k of the set that `piecePath` belongs to is this prefix followed by k. A name ending in
// ".00" and a number from 10 up is that piece of its set, so the prefix ends in ".00"; any other
// path less its last character is the prefix.
QByteArray PiecePrefix(const QByteArray& piecePath);

// DestFolder + the file name part of the set's first piece less its last 4 characters (kept
// whole when shorter): the name of the file that the set was split from.
QByteArray JoinedFileName(const QByteArray& destFolder, const QByteArray& piecePath);

// The prefix followed by k.
QByteArray PieceName(const QByteArray& prefix, qint64 k);

// The numbers k, in rising order, for which the prefix's folder holds an entry named the
// prefix's file name part followed by k written without leading zeros; one listing of the
// folder. Empty when the folder cannot be listed.
std::vector<qint64> ExistingPieceNumbers(const QByteArray& prefix);
