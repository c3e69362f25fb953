#pragma once

#include "jobs/JobControl.h"
#include "jobs/JobOutcome.h"
#include "jobs/JobView.h"

#include <QtGlobal>
#include <functional>

// The most bytes that one read and one write of a split or join move.
inline constexpr qint64 CopyBlockSize = 4096;

// Tells a copy loop when to report the bytes done: every tenth of a second, read from the coarse
// monotonic clock, so that asking costs each block next to nothing.
class ProgressClock {
public:
    bool Due();

private:
    qint64 next = 0; // nanoseconds on the clock
};

// For tests: the time between reports of ProgressClock; zero makes every block report.
void SetProgressIntervalForTesting(qint64 nanoseconds);

// done ÷ (total ÷ 100), rounded to the nearest integer with halves going to the even neighbour.
int ProgressPercent(qint64 done, qint64 total);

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
