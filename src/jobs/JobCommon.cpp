#include "JobCommon.h"

#include "LangText.h"
#include "ThreadScheduling.h"

#include <cmath>
#include <system_error>
#include <thread>

namespace {
ThreadStarter threadStarter;
} // namespace

bool StartWorkerThread(std::function<void()> body) {
    if (threadStarter)
        return threadStarter(body);
    try {
        std::thread(ScheduledAsWorker(std::move(body))).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

int ProgressPercent(qint64 done, qint64 total) {
    return int(std::nearbyint(double(done) / (double(total) / 100.0)));
}

void ProgressReporter::Report(int percent) {
    if (percent == shown)
        return;
    view.SetProgress(percent);
    shown = percent;
}

void RunJob(const JobKind& kind, JobView& view, const std::function<void()>& job) {
    view.SetProgress(0);
    try {
        job();
    } catch (const std::exception&) {
        view.ShowWarning(GetLangText(kind.errorMessage));
    }
    view.SetCaption(GetLangText(kind.idleCaption));
    if (kind.cancel)
        view.SetProgress(0);
    kind.running = false;
}

bool StartJob(const JobKind& kind, JobView& view, std::function<void()> worker) {
    kind.running = true;
    if (StartWorkerThread(std::move(worker)))
        return true;
    kind.running = false;
    view.ShowWarning(GetLangText(kind.errorMessage));
    view.SetCaption(GetLangText(kind.idleCaption));
    return false;
}

void SetThreadStarter(ThreadStarter starter) {
    threadStarter = std::move(starter);
}
