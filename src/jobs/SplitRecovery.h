#pragma once

#include "base/JobOutcome.h"
#include "checksum/Md5Digest.h"
#include "jobs/JobControl.h"
#include "jobs/JobView.h"
#include "jobs/SplitWorker.h"

#include <optional>
#include <vector>

// The recovery files that a split makes beside its pieces when it is asked for recovery pieces.

// Refuses a split into `pieceCount` pieces whose recovery files could not be made, before
// anything is written: more pieces than the files can cover, or more recovery pieces than they
// can hold. A split of standard input, whose count is known only at its end, is refused then.
void RefuseUnprotectableSet(const TSplitJob& job, std::optional<qint64> pieceCount);

// After a split that is Done, makes the recovery files of its pieces and says how many pieces the
// set can lose; any other ending is passed on as it was. `pieceMd5s`: the pieces' MD5s, in their
// order, as the split computed them while it wrote them (or none), which are not computed again.
// A cancel or a failure leaves no recovery file, and the pieces as they were written.
JobOutcome WithRecoveryFiles(const TSplitJob& job, JobOutcome split,
                             const std::vector<Md5Hash>& pieceMd5s, JobControl& control,
                             JobView& view);
