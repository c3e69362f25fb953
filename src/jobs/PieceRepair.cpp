/*
 * Checks a set, decides whether its recovery files suffice, and only then rebuilds, each stage
 * ending the job early if it does not succeed.
 */
#include "jobs/PieceRepair.h"

#include "jobs/PieceNames.h"
#include "jobs/RecoveryFault.h"
#include "recovery/RepairSet.h"

#include <algorithm>

qint64 BrokenPieces(const SetCheck& check) {
    return std::count_if(check.pieces.begin(), check.pieces.end(), [](const CheckedPiece& piece) {
        return piece.state != PieceState::Whole;
    });
}

std::optional<FileFault> WhyUnrepairable(const SetCheck& check) {
    if (check.Repairable())
        return std::nullopt;
    // With 3 broken pieces and 2 recovery slices, the fault on the index carries "3" and "2".
    return FileFault::Compared(
        FileStep::None, check.set.indexPath, FaultReason::TooFewRecoveryPieces,
        QByteArray::number(BrokenPieces(check)), QByteArray::number(check.recoverySlices));
}

JobOutcome RepairPieces(const QByteArray& index, const JobControl& control, JobView& view) {
    const SetCheck check = VerifySet(index, control.cancel, ProgressOn(view));
    if (check.outcome.end != RecoveryEnd::Done)
        return RecoveryStopped(check.outcome, index);
    // Asked before RepairSet runs, so that a hopeless set is left untouched.
    if (const std::optional<FileFault> why = WhyUnrepairable(check))
        return {JobOutcome::End::Failed, *why};
    const RecoveryOutcome repaired = RepairSet(check, control.cancel, ProgressOn(view));
    if (repaired.end != RecoveryEnd::Done)
        return RecoveryStopped(repaired, index);
    JobOutcome outcome;
    outcome.rebuiltPieces = repaired.files;
    // Shorter names first puts x.009 before x.0010; plain byte order would reverse them.
    std::sort(outcome.rebuiltPieces.begin(), outcome.rebuiltPieces.end(), InPieceOrder);
    return outcome;
}
