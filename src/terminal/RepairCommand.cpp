/*
 * Rebuilds the pieces of a set from its recovery files and names them on standard output. Repair
 * derives the index name from the piece, runs RepairPieces as a terminal job and sets the rebuilt
 * names aside until the job has ended.
 */
#include "terminal/RepairCommand.h"

#include "jobs/JobThread.h"
#include "jobs/PieceNames.h"
#include "jobs/PieceRepair.h"
#include "lang/OutcomeNotes.h"
#include "terminal/TerminalJob.h"
#include "terminal/TerminalOutput.h"
#include "terminal/TerminalWording.h"

#include <utility>

namespace {

const QList<OptionRule<CommandOptions>> Rules{
    HelpRule<CommandOptions>(),
    VersionRule<CommandOptions>(),
};

int Repair(const CommandOptions& options) {
    const QByteArray piece = PieceOperand(options);
    const QByteArray index = PieceSet::FromPiece(piece).RecoveryIndexName();
    // Filled inside the job and read after RunTerminalJob has returned, so it must outlive the
    // job.
    std::vector<QByteArray> rebuilt;
    const int status = RunTerminalJob(piece, false, [&](JobControl& control, JobView& view) {
        RunJob(control, view, [&] {
            JobOutcome outcome = RepairPieces(index, control, view);
            // Said on standard output below, as what the command made.
            rebuilt = std::exchange(outcome.rebuiltPieces, {});
            // The outcome goes on to RunJob with its list of rebuilt pieces emptied, so the names
            // are not told twice.
            return outcome;
        });
    });
    // When the job fails, the names collected so far are dropped and nothing more is printed here.
    if (status != 0)
        return status;
    const Wording& wording = TerminalWording();
    WriteOut(InLocale(rebuilt.empty() ? wording.text(LangKey::MSG_SET_WHOLE)
                                      : RebuiltWords(rebuilt, wording)) +
             '\n');
    return 0;
}

} // namespace

const Command& RepairCommand() {
    static const Command command{
        "repair",
        "PIECE",
        "Rebuild the damaged and missing pieces of PIECE's set from its recovery files\n"
        "(NAME.par2 and the NAME.vol*.par2 beside it), without joining it, and name them.\n",
        Spellings(Rules),
        "",
        [](const QList<QByteArray>& words) {
            return RunCommand(RepairCommand(), Rules, words, Repair);
        }};
    return command;
}
