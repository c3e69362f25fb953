#pragma once

#include "FileCopier.h"
#include "JobView.h"

#include <QByteArray>
#include <atomic>

struct TSplitJob {
    // The system's bytes: a name need not be valid in any encoding.
    QByteArray SourceFile;
    QByteArray DestFolder; // empty, or ending in the path delimiter
    qint64 ChunkSize = 0;  // bytes per piece, always positive here
    CopyMethod Method = CopyMethod::Blocks;
};

// Set by a cancel click, cleared by a start click, read by the worker before each piece and block.
inline std::atomic<bool> CancelSplit{false};
// True from a start until the worker's last window effect is done: one split worker at a time.
inline std::atomic<bool> SplitRunning{false};

// Copies the source into pieces of ChunkSize bytes, reporting through `view`.
void SplitWorker(const TSplitJob& job, JobView& view);

// Starts SplitWorker on a thread of its own; on failure reports the error and returns false.
bool StartSplitWorker(TSplitJob job, JobView& view);
