#pragma once

#include "jobs/JobView.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>

// A worker's view in a terminal: a progress line on standard error while the job runs, when
// standard error is a terminal, redrawn at most ten times a second; the outcome on standard error
// in the words of Linux tools; with `verbose`, "creating file 'NAME'" on standard output for each
// file written, as coreutils' split --verbose says it.
class TerminalJobView : public JobView {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // `subject`: the file that the job works on, named where an ending involves no other file.
    // `clock` stands in for the steady clock in tests.
    TerminalJobView(std::FILE* errors, QByteArray subject, bool verbose = false,
                    Clock clock = std::chrono::steady_clock::now);

    void ShowProgress(const JobProgress& progress) override;
    void ShowBytes(const JobProgress& progress) override;
    void ShowCreatingFile(const QByteArray& path) override;
    void ShowOutcome(const JobOutcome& outcome) override;

    // 0 once the job is done, 1 when it failed, 130 when it was interrupted.
    int ExitStatus() const { return status; }

private:
    void EraseLine();
    void Warn(const QString& words);
    // The job's notes as warnings, and with `verbose` a joined file's match with its list.
    void ShowNotes(const JobOutcome& outcome);

    std::FILE* errors;
    QByteArray subject;
    bool verbose;
    Clock clock;
    bool progressLine;
    bool lineShown = false;
    std::chrono::steady_clock::time_point started = clock();
    std::optional<std::chrono::steady_clock::time_point> lastDrawn;
    int status = 0;
};
