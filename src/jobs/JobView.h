#pragma once

#include "base/JobOutcome.h"

#include <QString>
#include <QtGlobal>

// How far a job has come: the percentage that its progress bar shows, and the bytes behind it.
struct JobProgress {
    int percent = 0;
    qint64 done = 0;
    qint64 total = 0;
};

// Where a split or join worker reports to: the window, or the terminal. Each call returns once
// the view has carried it out, so a worker waits while the window's message box is open.
class JobView {
public:
    virtual ~JobView() = default;
    // At the start (0), after each piece, and back to 0 after a cancel.
    virtual void ShowProgress(const JobProgress& progress) = 0;
    // While bytes are copied, about ten times a second.
    virtual void ShowBytes(const JobProgress&) {}
    // As the job is about to create a file of its own: a piece, the checksum list, or the joined
    // file.
    virtual void ShowCreatingFile(const QByteArray&) {}
    // The job's ending; the view reports it in its own words and shows itself idle again.
    virtual void ShowOutcome(const JobOutcome& outcome) = 0;
};
