#pragma once

#include "support/ChildProcess.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

// Sets of pieces, their damage and Debian's par2 as an oracle, for the recovery tests.
namespace RecoveryFixture {

// Pieces set.bin.001, set.bin.002, ... of the given sizes in `folder`, each of its own bytes.
// Returns their paths.
std::vector<QByteArray> WritePieces(const QString& folder, const QList<qint64>& sizes);
// The set's index beside them.
QByteArray IndexIn(const QString& folder);
QStringList PieceNames(int count);

// How a piece is spoilt: "deleted", "flipped" (bytes changed in the middle), "cut short".
// False when it could not be, or `how` is none of these: the caller's test fails there.
bool Spoil(const QByteArray& path, const QString& how);

// Every file in `folder`, hidden ones too, with its bytes.
QMap<QString, QByteArray> Contents(const QString& folder);

// Whether par2 is installed; runs it in `folder`.
bool HavePar2();
ChildProcess::Result RunPar2(const QStringList& arguments, const QString& folder);

} // namespace RecoveryFixture
