/*
 * Starts a job's worker on a detached thread and brings every job to one ending. Nothing joins the
 * thread, so the running flag in JobControl is what tells that it has finished. StartJob raises
 * the flag, and RunJob lowers it on the worker's side.
 */
#include "jobs/JobThread.h"

#include "base/FileFault.h"

#include <cerrno>
#include <system_error>
#include <thread>

namespace {
ThreadStarter threadStarter;
} // namespace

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

void RunJob(JobControl& control, JobView& view, const std::function<JobOutcome()>& job) {
    view.ShowProgress({});
    JobOutcome outcome;
    try {
        outcome = job();
    } catch (const FileIoError& error) {
        outcome = {JobOutcome::End::Failed, error.Fault()};
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception, its base class, which would otherwise report exhausted
        // memory as Unexpected.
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
    // Set before the thread exists: a short job may clear the flag before StartWorkerThread
    // returns, and setting it afterwards would leave it true for good.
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
