#pragma once

#include "JobView.h"
#include "LangKeys.h"

#include <QtGlobal>
#include <atomic>
#include <functional>

// The most bytes that one read and one write of a split or join move.
inline constexpr qint64 CopyBlockSize = 4096;

// done ÷ (total ÷ 100), rounded to the nearest integer with halves going to the even neighbour.
int ProgressPercent(qint64 done, qint64 total);

// Moves a job's progress bar only when the figure changes: a window round trip for every piece
// would slow a split into many small pieces.
class ProgressReporter {
public:
    explicit ProgressReporter(JobView& view)
        : view(view) {}
    void Report(int percent);

private:
    JobView& view;
    int shown = 0;
};

// What sets a split apart from a join in how it starts and ends.
struct JobKind {
    std::atomic<bool>& cancel;
    std::atomic<bool>& running;
    const LangKey::Text& idleCaption;
    const LangKey::Text& errorMessage;
};

// Runs a worker's job and ends it the same way on every path: the error message for a failure,
// the idle caption back, the bar back to 0 after a cancel, and the running flag cleared last.
void RunJob(const JobKind& kind, JobView& view, const std::function<void()>& job);

// Starts `worker` on a detached thread of its own. When no thread can be started, reports the
// error, puts the idle caption back and returns false.
bool StartJob(const JobKind& kind, JobView& view, std::function<void()> worker);

// Runs `body` on a detached thread of its own. False when no thread could be started.
bool StartWorkerThread(std::function<void()> body);

// For tests: replaces how a worker thread is started; an empty starter restores it.
using ThreadStarter = std::function<bool(std::function<void()>&)>;
void SetThreadStarter(ThreadStarter starter);
