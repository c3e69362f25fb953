#pragma once

#include <QtGlobal>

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
