#pragma once

#include "FileCopier.h"
#include "JobView.h"

#include <QString>
#include <atomic>

struct TJoinJob {
    // The system's bytes: a name need not be valid in any encoding.
    QByteArray PiecePath; // the chosen piece, normally the first of its set
    QByteArray DestFolder;
    CopyMethod Method = CopyMethod::Blocks;
};

// Set by a cancel click, cleared by a start click, read by the worker after each measured piece
// and before each copied block.
inline std::atomic<bool> CancelJoin{false};
// True from a start until the worker's last window effect is done: one join worker at a time.
inline std::atomic<bool> JoinRunning{false};

// The text less every character of code 32 or below (blanks and control characters) at both ends,
// as the join's paths are taken from their fields.
QString TrimControlAndBlanks(const QString& text);

// Joins the chosen piece's set into DestFolder, reporting through `view`.
void JoinWorker(const TJoinJob& job, JobView& view);

// Starts JoinWorker on a thread of its own; on failure reports the error and returns false.
bool StartJoinWorker(TJoinJob job, JobView& view);
