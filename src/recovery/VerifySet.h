#pragma once

#include "recovery/RecoveryOutcome.h"
#include "recovery/RecoverySet.h"

#include <QByteArray>
#include <atomic>
#include <vector>

enum class PieceState {
    Whole,   // every byte as the set describes it
    Damaged, // there, but of another size or with a slice that differs
    Missing, // no file of its name
};

// One piece of a set as a check found it.
struct CheckedPiece {
    QByteArray path;
    qint64 size = 0;      // as the set describes it
    qint64 foundSize = 0; // as it is; 0 when missing
    PieceState state = PieceState::Whole;
    // For each of its slices, whether it matches its checksums.
    std::vector<bool> wholeSlices;
};

// What a check found of a set and its recovery files.
struct SetCheck {
    // Done, Cancelled, NoSetDescription, NameOutsideFolder, or Failed when a piece that is there
    // cannot be read.
    RecoveryOutcome outcome;
    std::vector<CheckedPiece> pieces; // in the set's order, its main packet's
    int slicesToRebuild = 0;          // the damaged and missing pieces' slices that differ
    int recoverySlices = 0;           // distinct recovery slices found beside the index
    RecoverySet set;                  // what a repair works from

    bool Whole() const;
    // Whether there are recovery slices for every slice to rebuild. A recovery slice found
    // damaged when a repair reads it counts no longer.
    bool Repairable() const { return slicesToRebuild <= recoverySlices; }
};

// Checks every piece of the set whose index is `indexPath` (NAME.par2) against the slice
// checksums of its recovery files, and counts the recovery slices beside it.
SetCheck VerifySet(const QByteArray& indexPath, const std::atomic<bool>& cancel,
                   const RecoveryProgress& progress);
