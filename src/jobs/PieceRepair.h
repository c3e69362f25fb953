#pragma once

#include "base/JobOutcome.h"
#include "jobs/JobControl.h"
#include "jobs/JobView.h"
#include "recovery/VerifySet.h"

#include <optional>

// The rebuilding of a set's lost and damaged pieces from its recovery files, for the join and
// for the terminal's repair.

// The pieces that `check` found damaged or missing.
qint64 BrokenPieces(const SetCheck& check);

// Why the pieces that `check` found damaged or missing cannot be rebuilt: how many they are, and
// how many the recovery files can rebuild. Nothing when they can.
std::optional<FileFault> WhyUnrepairable(const SetCheck& check);

// Checks the pieces of the set whose recovery files' index is `index` and rebuilds the damaged
// and missing ones beside it, as the pieces they were. Done with the pieces rebuilt (none when
// every piece was whole); Cancelled; Failed, with nothing written, when too few recovery slices
// are at hand or no recovery file describes the set.
JobOutcome RepairPieces(const QByteArray& index, const JobControl& control, JobView& view);
