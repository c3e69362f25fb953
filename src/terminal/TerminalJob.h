#pragma once

#include "jobs/JobControl.h"
#include "jobs/JobView.h"
#include "terminal/CommandLine.h"

#include <QByteArray>
#include <functional>
#include <optional>

// What the split and the join share in the terminal: the folder they write into, and the run of
// the job itself.

// The value of --destination; throws UsageProblem for an empty one.
QByteArray GivenFolder(const QByteArray& value);

// What the records of split and join both hold.
struct JobCommandOptions : CommandOptions {
    std::optional<QByteArray> destination;
    bool verbose = false;
};

// -d FOLDER, its `help` naming the file whose folder is taken without it, and -v.
template <typename Options> OptionRule<Options> DestinationRule(const char* help) {
    return {{'d', "destination", "FOLDER", help}, [](Options& options, const QByteArray& value) {
                options.destination = GivenFolder(value);
            }};
}
template <typename Options> OptionRule<Options> VerboseRule() {
    return {{'v', "verbose", nullptr, "print a line for each file written"},
            [](Options& options, const QByteArray&) { options.verbose = true; }};
}

// The one operand of a command that takes a piece of a set; throws UsageProblem for any other
// name, which a join would take with its last character for a piece number.
QByteArray PieceOperand(const CommandOptions& options);

// The folder that the job writes into, ending in the path delimiter: `given`, or else the folder
// of `file`, empty for the current folder. Nothing, once said on standard error, when it is no
// folder.
std::optional<QByteArray> DestinationFolder(const std::optional<QByteArray>& given,
                                            const QByteArray& file);

// Runs `job` with the terminal's view of `subject`, the file that it works on: Ctrl-C, TERM and
// HUP cancel it as the window's Cancel does, and a second one ends the program. Returns the exit
// status: 0 done, 1 failed, 128 and the signal's number when a signal stopped it.
int RunTerminalJob(const QByteArray& subject, bool verbose,
                   const std::function<void(JobControl& control, JobView& view)>& job);
