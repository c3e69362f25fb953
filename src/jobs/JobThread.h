#pragma once

#include "base/JobOutcome.h"
#include "jobs/JobControl.h"
#include "jobs/JobView.h"

#include <functional>

// Runs a worker's job and ends it the same way on every path: a failure becomes a failed
// outcome, the view shows the outcome, the bar goes back to 0 after a cancel, and the running
// flag is cleared last.
void RunJob(JobControl& control, JobView& view, const std::function<JobOutcome()>& job);

// Starts `worker` on a detached thread of its own. When no thread can be started, reports a
// failed outcome and returns false.
bool StartJob(JobControl& control, JobView& view, std::function<void()> worker);

// Runs `body` on a detached thread of its own. Returns 0 when it started, otherwise the system's
// error number.
int StartWorkerThread(std::function<void()> body);

// For tests: replaces how a worker thread is started (0 for started, or an error number as
// StartWorkerThread returns); an empty starter restores it.
using ThreadStarter = std::function<int(std::function<void()>&)>;
void SetThreadStarter(ThreadStarter starter);
