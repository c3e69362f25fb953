/*
 * Runs a job on a detached worker thread, and paces and rounds its progress reports. StartJob
 * marks the control as running and hands the worker to StartWorkerThread; RunJob, called on that
 * thread, turns exceptions into an outcome, shows it and clears the flag. Control and view are
 * passed by reference, so both must outlive the worker.
 */
#include "jobs/JobCommon.h"

#include "base/FileFault.h"

#include <cerrno>
#include <cmath>
#include <ctime>
#include <system_error>
#include <thread>

namespace {
ThreadStarter threadStarter;
constexpr qint64 ProgressInterval = 100'000'000;
std::atomic<qint64> progressInterval{ProgressInterval};
} // namespace

bool ProgressClock::Due() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    const qint64 nanoseconds = qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    if (nanoseconds < next)
        return false;
    // Counted from now, not from the deadline just passed, so a late call brings one report and no
    // burst. With an interval of zero the next call is due again.
    next = nanoseconds + progressInterval.load(std::memory_order_relaxed);
    return true;
}

void SetProgressIntervalForTesting(qint64 nanoseconds) {
    progressInterval = nanoseconds;
}

int StartWorkerThread(std::function<void()> body) {
    if (threadStarter)
        return threadStarter(body);
    try {
        std::thread(std::move(body)).detach();
        return 0;
    } catch (const std::system_error& error) {
        return error.code().value();
    }
}

int ProgressPercent(qint64 done, qint64 total) {
    // Under the default rounding mode 1 of 200 gives 0.5 and so 0, and 3 of 200 gives 1.5 and so
    // 2. The total must not be zero, as the quotient would then have no int value.
    return int(std::nearbyint(double(done) / (double(total) / 100.0)));
}

void RunJob(JobControl& control, JobView& view, const std::function<JobOutcome()>& job) {
    view.ShowProgress({});
    JobOutcome outcome;
    try {
        outcome = job();
    } catch (const FileIoError& error) {
        outcome = {JobOutcome::End::Failed, error.Fault()};
    } catch (const std::bad_alloc&) {
        outcome = {JobOutcome::End::Failed, FileFault::System(FileStep::None, {}, ENOMEM)};
    } catch (const std::exception&) {
        outcome = {JobOutcome::End::Failed,
                   FileFault::Own(FileStep::None, {}, FaultReason::Unexpected)};
    }
    view.ShowOutcome(outcome);
    if (control.cancel)
        view.ShowProgress({});
    control.running = false;
}

bool StartJob(JobControl& control, JobView& view, std::function<void()> worker) {
    control.running = true;
    const int error = StartWorkerThread(std::move(worker));
    if (error == 0)
        return true;
    control.running = false;
    FileFault fault = FileFault::Own(FileStep::None, {}, FaultReason::NoWorkerThread);
    fault.error = error;
    view.ShowOutcome({JobOutcome::End::Failed, fault});
    return false;
}

void SetThreadStarter(ThreadStarter starter) {
    threadStarter = std::move(starter);
}
