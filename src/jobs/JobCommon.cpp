#include "jobs/JobCommon.h"

#include "base/LockedFile.h"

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
    next = nanoseconds + progressInterval.load(std::memory_order_relaxed);
    return true;
}

void SetProgressIntervalForTesting(qint64 nanoseconds) {
    progressInterval = nanoseconds;
}

bool StartWorkerThread(std::function<void()> body) {
    if (threadStarter)
        return threadStarter(body);
    try {
        std::thread(std::move(body)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

int ProgressPercent(qint64 done, qint64 total) {
    return int(std::nearbyint(double(done) / (double(total) / 100.0)));
}

void RunJob(const JobKind& kind, JobView& view, const std::function<JobOutcome()>& job) {
    view.ShowProgress({});
    JobOutcome outcome;
    try {
        outcome = job();
    } catch (const FileIoError& error) {
        outcome = {JobOutcome::End::Failed, error.Fault()};
    } catch (const std::exception& error) {
        outcome = {JobOutcome::End::Failed,
                   {FileStep::None, {}, QString::fromLocal8Bit(error.what())}};
    }
    view.ShowOutcome(outcome);
    if (kind.cancel)
        view.ShowProgress({});
    kind.running = false;
}

bool StartJob(const JobKind& kind, JobView& view, std::function<void()> worker) {
    kind.running = true;
    if (StartWorkerThread(std::move(worker)))
        return true;
    kind.running = false;
    const QString why = QStringLiteral("cannot start a worker thread: ") + SystemReason(EAGAIN);
    view.ShowOutcome({JobOutcome::End::Failed, {FileStep::None, {}, why}});
    return false;
}

void SetThreadStarter(ThreadStarter starter) {
    threadStarter = std::move(starter);
}
