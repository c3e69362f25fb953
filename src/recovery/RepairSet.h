#pragma once

#include "recovery/RecoveryOutcome.h"
#include "recovery/VerifySet.h"

#include <atomic>

// Rebuilds the damaged and missing pieces that `check` found, from the set's recovery slices and
// its whole pieces, and writes each back beside the set under its own name: a new file that takes
// its place only once it is complete and matches the set's checksums, with the looks (owner,
// permission bits, extended attributes) of the piece it replaces, or of a whole piece of the set.
// Recovery data is read a window at a time, in a few tens of MiB in all; a recovery slice whose
// packet turns out damaged is left out, and another is taken in its place where there is one.
// Ends Done (the pieces rebuilt, none when all were whole), Cancelled, TooFewRecoverySlices,
// Unsolvable (nothing written) or Failed; a check that did not end Done ends the repair alike.
RecoveryOutcome RepairSet(const SetCheck& check, const std::atomic<bool>& cancel,
                          const RecoveryProgress& progress);
