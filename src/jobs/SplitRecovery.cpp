/*
 * Adds recovery files to a split in two calls, one on each side of the copying.
 * RefuseUnprotectableSet compares the numbers asked for with the limits of GaloisField and throws
 * when one is exceeded. WithRecoveryFiles later takes the split's outcome, makes the files from
 * the finished pieces and completes that outcome. Without recovery pieces asked for, the first
 * returns at once and the second passes the outcome through.
 */
#include "jobs/SplitRecovery.h"

#include "jobs/PieceNames.h"
#include "jobs/RecoveryFault.h"
#include "recovery/GaloisField.h"
#include "recovery/MakeRecoveryFiles.h"
#include "recovery/RecoveryFileNames.h"

namespace {

QByteArray IndexOf(const TSplitJob& job) {
    return PieceSet::FromSource(job.DestFolder, job.SourceFile).RecoveryIndexName();
}

} // namespace

void RefuseUnprotectableSet(const TSplitJob& job, std::optional<qint64> pieceCount) {
    if (job.RecoveryPieces <= 0)
        return;
    // An unknown count passes here, which leaves only the number of recovery pieces to check.
    if (pieceCount && *pieceCount > GaloisField::ConstantCount)
        throw FileIoError(FileFault::Compared(
            FileStep::Create, IndexOf(job), FaultReason::TooManyPieces,
            QByteArray::number(*pieceCount), QByteArray::number(GaloisField::ConstantCount)));
    if (job.RecoveryPieces > GaloisField::ExponentCount)
        throw FileIoError(FileFault::Compared(FileStep::Create, IndexOf(job),
                                              FaultReason::TooManyRecoveryPieces,
                                              QByteArray::number(job.RecoveryPieces),
                                              QByteArray::number(GaloisField::ExponentCount)));
}

JobOutcome WithRecoveryFiles(const TSplitJob& job, JobOutcome split,
                             const std::vector<Md5Hash>& pieceMd5s, JobControl& control,
                             JobView& view) {
    if (split.end != JobOutcome::End::Done || job.RecoveryPieces <= 0)
        return split;
    const PieceSet set = PieceSet::FromSource(job.DestFolder, job.SourceFile);
    const QByteArray index = set.RecoveryIndexName();
    std::vector<QByteArray> pieces;
    // Pieces are numbered from 1, and this order must match pieceMd5s, which the split fills as it
    // completes pieces 1, 2, 3 and so on.
    for (qint64 k = 1; k <= split.pieceCount; ++k)
        pieces.push_back(set.PieceName(k));
    view.ShowCreatingFile(index);
    for (const VolumeFile& volume : VolumeFiles(index, job.RecoveryPieces))
        view.ShowCreatingFile(volume.path);
    const RecoveryOutcome made = MakeRecoveryFiles(index, pieces, job.RecoveryPieces,
                                                   control.cancel, ProgressOn(view), pieceMd5s);
    // The ending made here replaces the split's Done outcome whole, so its piece count and
    // leftover pieces are not passed on.
    if (made.end != RecoveryEnd::Done)
        return RecoveryStopped(made, index);
    split.recoveryIndex = index;
    split.piecesItCanLose = job.RecoveryPieces;
    return split;
}
