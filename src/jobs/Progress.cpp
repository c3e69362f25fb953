#include "jobs/Progress.h"

#include <atomic>
#include <cmath>
#include <ctime>

namespace {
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

int ProgressPercent(qint64 done, qint64 total) {
    return int(std::nearbyint(double(done) / (double(total) / 100.0)));
}
