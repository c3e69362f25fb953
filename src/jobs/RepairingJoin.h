#pragma once

#include "base/JobOutcome.h"
#include "jobs/JobControl.h"
#include "jobs/JobView.h"

#include <QByteArray>
#include <functional>

// Runs `join`, the join of the set of `piecePath`, and repairs the set first when NAME.par2, the
// index of its recovery files, lies beside it: before the join when pieces are missing or of
// another size than the index gives them, or when no checksum list can tell a damaged piece;
// otherwise once the join's own checks have found a piece missing, out of shape or a result that
// differs from the list. The join then runs again on the rebuilt set, and its outcome names the
// pieces rebuilt. A repair that cannot be made ends the job with nothing joined. A join that
// `streams` its bytes as it reads them (to standard output) is started again only after faults
// found before its first byte. Without NAME.par2 the join runs once, as it is.
JobOutcome JoinWithRepair(const QByteArray& piecePath, bool streams, JobControl& control,
                          JobView& view, const std::function<JobOutcome()>& join);
