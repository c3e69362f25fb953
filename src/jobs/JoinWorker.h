#pragma once

#include "jobs/FileCopier.h"
#include "jobs/JobControl.h"
#include "jobs/JobView.h"

#include <QString>

struct TJoinJob {
    // The system's bytes: a name need not be valid in any encoding.
    QByteArray PiecePath; // the chosen piece, normally the first of its set
    QByteArray DestFolder;
    CopyMethod Method = CopyMethod::Blocks;
    // Joins a set of any sizes whole; otherwise only the shape that a split makes is joined.
    bool AnySizes = false;
    // Writes the joined bytes to standard output instead of a file in DestFolder. Every check
    // that comes before the first byte of a join into a file comes before it too; a piece found
    // wrong later fails the join after its bytes went out.
    bool ToStandardOutput = false;
};

// Joins the chosen piece's set into DestFolder, reporting through `view`.
void JoinWorker(const TJoinJob& job, JobControl& control, JobView& view);

// Starts JoinWorker on a thread of its own; on failure reports the error and returns false.
bool StartJoinWorker(TJoinJob job, JobControl& control, JobView& view);
