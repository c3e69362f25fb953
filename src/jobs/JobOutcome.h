#pragma once

#include "base/FileFault.h"

#include <QByteArray>
#include <QString>

// Pieces of an earlier split that continue a split's numbering right after its last piece, so
// that a join would take them in: the first and the last of that run. Empty when there are none.
struct LeftoverPieces {
    QByteArray first; // the system's bytes, as every path of a job
    QByteArray last;
    bool IsEmpty() const { return first.isEmpty(); }
};

// How a split or join ended. The views turn it into their own words; the jobs never do.
struct JobOutcome {
    enum class End {
        Done,
        Cancelled,
        // The piece chosen to join is not there, or no file; nothing was written.
        PieceUnopened,
        // The split was given no positive piece size; nothing was written.
        NoPieceSize,
        // The file to split is not larger than one piece; nothing was written.
        TooSmallToSplit,
        // The file to split could not be opened; nothing was written.
        SourceUnopened,
        // Anything else that stopped the job; what was written so far stays.
        Failed,
    };

    JobOutcome(End end = End::Done, FileFault fault = {}, LeftoverPieces leftovers = {})
        : end(end)
        , fault(std::move(fault))
        , leftovers(std::move(leftovers)) {}

    End end;
    FileFault fault;          // for SourceUnopened, PieceUnopened and Failed
    LeftoverPieces leftovers; // for a split that is Done
    // For a split that is Done: the file split, when it grew meanwhile; its pieces hold the size
    // it had when the split began.
    QByteArray grownSource;
};
