#include "JobCommon.h"

#include <cmath>
#include <system_error>
#include <thread>

int ProgressPercent(qint64 done, qint64 total) {
    return int(std::nearbyint(double(done) / (double(total) / 100.0)));
}

namespace {
ThreadStarter threadStarter;
} // namespace

void SetThreadStarter(ThreadStarter starter) {
    threadStarter = std::move(starter);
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
