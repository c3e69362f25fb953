#pragma once

#include "PathParts.h"

#include <QString>

// The name rules of a piece set. Pure string functions: they touch no file.

// DestFolder + file name part of SourceFile + ".00" + n: name.001 … name.009, name.0010, …
QString PieceFileName(const QString& destFolder, const QString& sourceFile, qint64 n);

// The piece path less its last character; piece k of the set is this prefix followed by k.
QString PiecePrefix(const QString& piecePath);

// DestFolder + the piece's file name part less its last 4 characters (kept whole when shorter).
QString JoinedFileName(const QString& destFolder, const QString& piecePath);
