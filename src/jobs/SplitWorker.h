#pragma once

#include "jobs/FileCopier.h"
#include "jobs/JobControl.h"
#include "jobs/JobView.h"

#include <QByteArray>

struct TSplitJob {
    // The system's bytes: a name need not be valid in any encoding.
    QByteArray SourceFile;
    QByteArray DestFolder; // empty, or ending in the path delimiter
    qint64 ChunkSize = 0;  // bytes per piece; a split of no positive size writes nothing
    CopyMethod Method = CopyMethod::Blocks;
    // Also writes the source's digest beside the pieces, as the set's checksum list.
    bool WriteChecksum = false;
    // Above 0: the split makes this many pieces instead, of one size and a last one no larger,
    // none empty, and ChunkSize is not used. A file that no piece size cuts so is not split.
    qint64 PieceCount = 0;
    // Splits standard input, read to its end, into pieces of ChunkSize bytes, the last one
    // holding the rest, however little; SourceFile then only names the set. PieceCount is not
    // used: the size is not known before the end.
    bool FromStandardInput = false;
    // Above 0: once the pieces are written, recovery files beside them can rebuild this many of
    // them, lost or damaged.
    int RecoveryPieces = 0;
};

// Copies the source into pieces of ChunkSize bytes, reporting through `view`; `control` cancels
// it and tells whether it runs.
void SplitWorker(const TSplitJob& job, JobControl& control, JobView& view);

// Starts SplitWorker on a thread of its own; on failure reports the error and returns false.
bool StartSplitWorker(TSplitJob job, JobControl& control, JobView& view);
