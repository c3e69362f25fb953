#pragma once

#include "recovery/RecoveryOutcome.h"
#include "recovery/VerifySet.h"

#include <atomic>

// Rebuilds the damaged and missing pieces that `check` found, from the set's recovery slices and
// its whole pieces, and writes each back beside the set under its own name: a new file that takes
// its place only once it is complete and matches the set's checksums, with the looks (owner,
// permission bits, extended attributes) of the piece it replaces, or of a whole piece of the set.
// Recovery data is read a window at a time: the windows take 32 MiB in all, or 4 KiB for each of
// twice the lost slices and one more from 4,096 lost slices on (256 MiB at the format's 32,768).
// Besides, the lost slices' matrix and its inverse take 4 bytes for each pair of lost slices, and
// each whole slice's factors 2 bytes for each lost slice: at 4,096 lost slices 64 MiB and up to
// 224 MiB more, at 32,768 4 GiB. The first files, up to half the descriptors that the process may
// open, stay open from one window to the next. A recovery slice whose packet turns out damaged is
// left out, and another is taken in its place where there is one.
// Ends Done (the pieces rebuilt, none when all were whole), Cancelled, TooFewRecoverySlices,
// Unsolvable (nothing written) or Failed; a check that did not end Done ends the repair alike.
RecoveryOutcome RepairSet(const SetCheck& check, const std::atomic<bool>& cancel,
                          const RecoveryProgress& progress);
