/*
 * Checks a piece's set as a terminal job and prints what was found once the job is over. Verify
 * derives the index's name from the operand, runs VerifySet inside the job and keeps its result in
 * a local that ShowCheck then reads. The exit status comes from the job if it did not finish, and
 * otherwise from the check itself.
 */
#include "terminal/VerifyCommand.h"

#include "jobs/JobThread.h"
#include "jobs/PieceNames.h"
#include "jobs/PieceRepair.h"
#include "jobs/RecoveryFault.h"
#include "terminal/TerminalJob.h"
#include "terminal/TerminalOutput.h"
#include "terminal/TerminalWording.h"

#include <algorithm>

namespace {

const QList<OptionRule<CommandOptions>> Rules{
    HelpRule<CommandOptions>(),
    VersionRule<CommandOptions>(),
};

const LangKey::Text& StateText(PieceState state) {
    switch (state) {
    case PieceState::Damaged:
        return LangKey::MSG_PIECE_DAMAGED;
    case PieceState::Missing:
        return LangKey::MSG_PIECE_MISSING;
    case PieceState::Whole:
        break;
    }
    return LangKey::MSG_PIECE_WHOLE;
}

// A line for each piece on standard output, then whether the set is whole or can be repaired;
// a set that cannot be is said on standard error.
void ShowCheck(const SetCheck& check) {
    const Wording& wording = TerminalWording();
    // Sorted in a copy, as the check is const; the lines thus follow InPieceOrder whatever order
    // the check lists the pieces in.
    std::vector<CheckedPiece> pieces = check.pieces;
    std::sort(pieces.begin(), pieces.end(), [](const CheckedPiece& a, const CheckedPiece& b) {
        return InPieceOrder(a.path, b.path);
    });
    for (const CheckedPiece& piece : pieces)
        WriteOut(InLocale(wording.text(StateText(piece.state)).arg(wording.shown(piece.path))) +
                 '\n');
    if (check.Whole()) {
        WriteOut(InLocale(wording.text(LangKey::MSG_SET_WHOLE)) + '\n');
    } else if (const std::optional<FileFault> why = WhyUnrepairable(check)) {
        // The piece lines may still be held; without this flush the complaint on standard error
        // would come out ahead of them.
        FlushOut();
        Complain(InLocale(FaultWords(*why)));
    } else {
        // The lower-numbered place in the text takes the count of broken pieces, the next one the
        // recovery slices.
        WriteOut(InLocale(wording.text(LangKey::MSG_SET_REPAIRABLE)
                              .arg(BrokenPieces(check))
                              .arg(check.recoverySlices)) +
                 '\n');
    }
}

int Verify(const CommandOptions& options) {
    const QByteArray piece = PieceOperand(options);
    const QByteArray index = PieceSet::FromPiece(piece).RecoveryIndexName();
    // Filled by the job's body through a reference, and only when VerifySet ends as Done.
    std::optional<SetCheck> checked;
    const int status = RunTerminalJob(piece, false, [&](JobControl& control, JobView& view) {
        RunJob(control, view, [&] {
            SetCheck check = VerifySet(index, control.cancel, ProgressOn(view));
            // An early end leaves `checked` empty, so the outcome returned here has to give a
            // status other than 0, or the dereference below would have no value to read.
            if (check.outcome.end != RecoveryEnd::Done)
                return RecoveryStopped(check.outcome, index);
            checked = std::move(check);
            return JobOutcome{};
        });
    });
    if (status != 0)
        return status;
    // Said once the progress line is gone.
    ShowCheck(*checked);
    // A set that is damaged but repairable gives 1 too, the same status as a job that failed.
    return checked->Whole() ? 0 : 1;
}

} // namespace

const Command& VerifyCommand() {
    static const Command command{
        "verify",
        "PIECE",
        "Check every piece of PIECE's set against NAME.par2, the index of its recovery\n"
        "files beside it: say which pieces are whole, damaged or missing, and whether the\n"
        "recovery files can rebuild them. Exit status 0 when every piece is whole.\n",
        Spellings(Rules),
        "",
        [](const QList<QByteArray>& words) {
            // VerifyCommand() is called when the command runs, not while `command` is being built,
            // where it would enter the same static's initialisation again.
            return RunCommand(VerifyCommand(), Rules, words, Verify);
        }};
    return command;
}
