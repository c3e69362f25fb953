#pragma once

#include "base/JobOutcome.h"
#include "jobs/JobView.h"
#include "recovery/RecoveryOutcome.h"

#include <QByteArray>

// A recovery step's ending as the fault of a job: what failed, for an outcome that is neither
// Done nor Cancelled. `index` names the set's recovery files where the outcome names no file.
FileFault RecoveryFault(const RecoveryOutcome& outcome, const QByteArray& index);

// The job's ending when its recovery step did not end Done: Cancelled, or Failed with its fault.
JobOutcome RecoveryStopped(const RecoveryOutcome& outcome, const QByteArray& index);

// Reports a recovery step's bytes on the job's view as its progress.
RecoveryProgress ProgressOn(JobView& view);
