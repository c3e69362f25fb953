#pragma once

#include "JobView.h"

#include <chrono>
#include <cstdio>

// The terminal's words for a failed step, as Linux tools put it:
// "cannot write '/srv/x.bin.003': No space left on device".
QString FaultWords(const FileFault& fault);

// A worker's view in a terminal: a progress line on standard error while the job runs, when
// standard error is a terminal, and the outcome on standard error in the words of Linux tools.
class TerminalJobView : public JobView {
public:
    // `subject`: the file that the job works on, named where an ending involves no other file.
    TerminalJobView(std::FILE* errors, QString subject);

    void ShowProgress(const JobProgress& progress) override;
    void ShowOutcome(const JobOutcome& outcome) override;

    // 0 once the job is done, 1 when it failed, 130 when it was interrupted.
    int ExitStatus() const { return status; }

private:
    std::FILE* errors;
    QString subject;
    bool progressLine;
    bool lineShown = false;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    int status = 0;
};
