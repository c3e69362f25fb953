#pragma once

#include "base/FileFault.h"

#include <QByteArray>
#include <functional>
#include <vector>

// How making, checking or repairing a set's recovery files ended, as facts for the views to word.
enum class RecoveryEnd {
    Done,
    Cancelled,
    // More slices than the format can number: `found` slices against its `limit`. Nothing was
    // written.
    TooManySlices,
    // More recovery slices asked for than the format has exponents: `found` against `limit`.
    // Nothing was written.
    TooManyRecoverySlices,
    // No recovery file beside `path`, the index, describes the set whole: its main packet,
    // and the description and slice checksums of every file that it lists.
    NoSetDescription,
    // The set's description names `path`, a file outside the index's folder, which is
    // neither read nor written.
    NameOutsideFolder,
    // More slices to rebuild, `found`, than the recovery slices at hand, `limit`. Nothing was
    // written.
    TooFewRecoverySlices,
    // The recovery slices at hand cannot rebuild these slices together (their equations are
    // not independent). Nothing was written.
    Unsolvable,
    // `fault` says what failed; no file of the set was replaced by a partial one.
    Failed,
};

struct RecoveryOutcome {
    RecoveryEnd end = RecoveryEnd::Done;
    FileFault fault;
    QByteArray path;
    qint64 found = 0;
    qint64 limit = 0;
    // Made: the recovery files written, the index first. Repaired: the pieces rebuilt.
    std::vector<QByteArray> files;
};

// Told the bytes of the set's files read so far and in all, after each window of each file.
using RecoveryProgress = std::function<void(qint64 done, qint64 total)>;
