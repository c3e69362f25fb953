#pragma once

#include "PathParts.h"

#include <QString>
#include <vector>

// The name rules of a piece set. Pure string functions, but for ExistingPieceNumbers.

// DestFolder + file name part of SourceFile + ".00" + n: name.001 … name.009, name.0010, …
QString PieceFileName(const QString& destFolder, const QString& sourceFile, qint64 n);

// Piece k of the set that `piecePath` belongs to is this prefix followed by k. A name ending in
// ".00" and a number from 10 up is that piece of its set, so the prefix ends in ".00"; any other
// path less its last character is the prefix.
QString PiecePrefix(const QString& piecePath);

// DestFolder + the file name part of the set's first piece less its last 4 characters (kept
// whole when shorter): the name of the file that the set was split from.
QString JoinedFileName(const QString& destFolder, const QString& piecePath);

// The prefix followed by k.
QString PieceName(const QString& prefix, qint64 k);

// The numbers k, in rising order, for which the prefix's folder holds an entry named the
// prefix's file name part followed by k written without leading zeros; one listing of the
// folder. Empty when the folder cannot be listed.
std::vector<qint64> ExistingPieceNumbers(const QString& prefix);
