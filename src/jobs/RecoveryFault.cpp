/*
 * Turns the way a recovery step ended into what a job reports: a fault, a job ending, or progress
 * on its view. RecoveryStopped settles a cancel itself and hands every other ending to
 * RecoveryFault, so a caller must rule out Done first, or it comes out as Failed.
 */
#include "jobs/RecoveryFault.h"

#include "jobs/Progress.h"

FileFault RecoveryFault(const RecoveryOutcome& outcome, const QByteArray& index) {
    const QByteArray found = QByteArray::number(outcome.found);
    const QByteArray limit = QByteArray::number(outcome.limit);
    switch (outcome.end) {
    case RecoveryEnd::TooManySlices:
        return FileFault::Compared(FileStep::Create, index, FaultReason::TooManyPieces, found,
                                   limit);
    case RecoveryEnd::TooManyRecoverySlices:
        return FileFault::Compared(FileStep::Create, index, FaultReason::TooManyRecoveryPieces,
                                   found, limit);
    case RecoveryEnd::NoSetDescription:
        return FileFault::Own(FileStep::Read, index, FaultReason::NoRecoverySet);
    case RecoveryEnd::NameOutsideFolder:
        return FileFault::Own(FileStep::Read, index, FaultReason::NameOutsideFolder, outcome.path);
    case RecoveryEnd::TooFewRecoverySlices:
        return FileFault::Compared(FileStep::None, index, FaultReason::TooFewRecoveryPieces, found,
                                   limit);
    case RecoveryEnd::Unsolvable:
        return FileFault::Own(FileStep::None, index, FaultReason::RecoveryUnsolvable);
    case RecoveryEnd::Failed:
        // The outcome already carries the fault of what failed, so it passes through unchanged and
        // the index is not named.
        return outcome.fault;
    case RecoveryEnd::Done:
    case RecoveryEnd::Cancelled:
        break;
    }
    // Reached for Done and Cancelled, which are no faults. The switch has no default label, so a
    // compiler can warn when a new ending lacks a case.
    return FileFault::Own(FileStep::None, {}, FaultReason::Unexpected);
}

JobOutcome RecoveryStopped(const RecoveryOutcome& outcome, const QByteArray& index) {
    if (outcome.end == RecoveryEnd::Cancelled)
        return {JobOutcome::End::Cancelled};
    return {JobOutcome::End::Failed, RecoveryFault(outcome, index)};
}

RecoveryProgress ProgressOn(JobView& view) {
    // The view is held by reference and must outlive the returned callback.
    return [&view](qint64 done, qint64 total) {
        // A total of 0 gives no ratio to compute, so it shows as 100 percent.
        view.ShowProgress({total > 0 ? ProgressPercent(done, total) : 100, done, total});
    };
}
