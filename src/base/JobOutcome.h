#pragma once

#include "base/FileFault.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

// Pieces of an earlier split of the same name that a split leaves beside its own, all named after
// the new set's last piece written: the run that continues the numbering right after it, and the
// later ones beyond a gap. A join of the set refuses those beyond a gap, and those right after it
// too where a checksum list of the set stays beside it, which does not list them; without one, it
// would take them in. A split that a cancel or a failure stopped inside a piece also names that
// piece. Empty members when there are none.
struct LeftoverPieces {
    QByteArray first; // the system's bytes, as every path of a job
    QByteArray last;
    QByteArray beyondGapFirst;
    QByteArray beyondGapLast;
    QByteArray cutShort;
    bool listed = false; // a checksum list of the new set stays beside it
};

// What a join made of the checksum list beside its pieces.
struct ChecksumCheck {
    enum class Result {
        NoList,    // there is none: nothing was checked
        Matched,   // every piece and the joined file have the digests that the list gives
        Unchecked, // the list names only other files; `why` says which, and the join went on
    };
    Result result = Result::NoList;
    QByteArray list; // the list's path
    FileFault why;
};

// What a join that did not finish left under the joined file's name.
struct JoinRemains {
    enum class Kind {
        None,        // the join ended before it made the joined file
        NothingLeft, // the joined file was never named: nothing is left under its name
        OldFileKept, // the file of that name keeps the bytes it had
        Incomplete,  // the joined file holds `held` of its `total` bytes
    };
    Kind kind = Kind::None;
    QByteArray path; // the joined file
    qint64 held = 0;
    qint64 total = 0;
};

// How a split or join ended, as facts: src/lang words them for both views; the jobs never do.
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
        // No piece size cuts the file to split into the number of pieces asked for, of one size
        // and a last one no larger, none empty; nothing was written.
        CountUnfit,
        // The file to split could not be opened; nothing was written.
        SourceUnopened,
        // Anything else that stopped the job; what was written so far stays.
        Failed,
    };

    JobOutcome(End end = End::Done, FileFault fault = {}, LeftoverPieces leftovers = {},
               ChecksumCheck checksum = {})
        : end(end)
        , fault(std::move(fault))
        , leftovers(std::move(leftovers))
        , checksum(std::move(checksum)) {}

    End end;
    FileFault fault;          // for SourceUnopened, PieceUnopened and Failed
    LeftoverPieces leftovers; // for a split that is Done, Cancelled or Failed
    // For a split that is Done: the file split, when it grew meanwhile; its pieces hold the size
    // it had when the split began.
    QByteArray grownSource;
    // For a split that is CountUnfit: the file's size, and the number of pieces asked for.
    qint64 sourceSize = 0;
    qint64 piecesAsked = 0;
    ChecksumCheck checksum; // for a join that is Done
    // For a join that is Done: why no gap in its set could be looked for, which would have been a
    // failure; the fault names the first piece, whose folder could not be listed.
    std::optional<FileFault> gapsUnchecked;
    JoinRemains remains; // for a join that is Cancelled or Failed
    // For a split that is Done: the number of pieces that it wrote; with recovery files, their
    // index and how many of the pieces the set can lose and still be rebuilt.
    qint64 pieceCount = 0;
    QByteArray recoveryIndex;
    qint64 piecesItCanLose = 0;
    // For a join that is Done: the pieces that it rebuilt from the set's recovery files first.
    std::vector<QByteArray> rebuiltPieces;
};
