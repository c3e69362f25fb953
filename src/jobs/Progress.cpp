/*
 * Limits how often progress is reported, by bytes moved and then by time, and turns amounts into
 * percentages.
 */
#include "jobs/Progress.h"

#include <atomic>
#include <cmath>
#include <ctime>

namespace {
constexpr qint64 ProgressInterval = 100'000'000;
std::atomic<qint64> progressInterval{ProgressInterval};
} // namespace

bool ProgressClock::Due(qint64 moved) {
    unclocked += moved;
    const qint64 interval = progressInterval.load(std::memory_order_relaxed);
    // An interval of 0 reads the clock on each call.
    if (unclocked < ClockReadBytes && interval > 0)
        return false;
    unclocked = 0;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    const qint64 nanoseconds = qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    if (nanoseconds < next)
        return false;
    // Counted from this reading, so a late report is not followed by a burst.
    next = nanoseconds + interval;
    return true;
}

void SetProgressIntervalForTesting(qint64 nanoseconds) {
    progressInterval = nanoseconds;
}

int ProgressPercent(qint64 done, qint64 total) {
    // Rounds to nearest: 999 of 1000 already gives 100.
    return int(std::nearbyint(double(done) / (double(total) / 100.0)));
}
