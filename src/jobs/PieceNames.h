#pragma once

#include "PathParts.h"

#include <QByteArray>

// The name rules of a piece set. Pure functions of the paths' bytes: they touch no file.

// DestFolder + file name part of SourceFile + ".00" + n: name.001 … name.009, name.0010, …
QByteArray PieceFileName(const QByteArray& destFolder, const QByteArray& sourceFile, qint64 n);

// The piece path less its last character; piece k of the set is this prefix followed by k.
QByteArray PiecePrefix(const QByteArray& piecePath);

// DestFolder + the piece's file name part less its last 4 characters (kept whole when shorter).
QByteArray JoinedFileName(const QByteArray& destFolder, const QByteArray& piecePath);
