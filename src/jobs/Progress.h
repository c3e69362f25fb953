#pragma once

#include <QtGlobal>

// Tells a copy loop when to report the bytes done: every tenth of a second, read from the coarse
// monotonic clock. The clock is read once per ClockReadBytes moved, not after every block: in a
// virtual machine, reading it right after the block's read and write costs about a hundredth of
// the whole copy.
class ProgressClock {
public:
    static constexpr qint64 ClockReadBytes = 64 * 1024;

    // Whether a report is due, now that `moved` more bytes have been copied.
    bool Due(qint64 moved);

private:
    qint64 next = 0;      // nanoseconds on the clock
    qint64 unclocked = 0; // bytes moved since the clock was last read
};

// For tests: the time between reports of ProgressClock; zero makes every step report.
void SetProgressIntervalForTesting(qint64 nanoseconds);

// done ÷ (total ÷ 100), rounded to the nearest integer with halves going to the even neighbour.
int ProgressPercent(qint64 done, qint64 total);
