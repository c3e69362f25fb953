#include "JoinWorker.h"

#include "JobCommon.h"
#include "JoinedFile.h"
#include "LockedFile.h"
#include "PieceNames.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <numeric>
#include <sys/stat.h>
#include <vector>

namespace {

bool IsRegularFile(const QByteArray& path) {
    struct stat info {};
    return ::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// Writing the joined file must never empty a file that the join reads: the chosen piece, or any
// piece of its set. Compared by identity, so links and other spellings of a path are caught too.
bool TargetIsReadByTheJoin(const QByteArray& target, const TJoinJob& job, const QByteArray& prefix,
                           qint64 pieceCount) {
    const auto targetIdentity = IdentityOf(target);
    if (!targetIdentity)
        return false;
    if (IdentityOf(job.PiecePath) == targetIdentity)
        return true;
    for (qint64 k = 1; k <= pieceCount; ++k)
        if (IdentityOf(PieceName(prefix, k)) == targetIdentity)
            return true;
    return false;
}

// The sizes of pieces 1, 2, … up to the first number that does not exist; cut short by a cancel.
// A piece that exists but cannot be opened stops the join.
std::vector<qint64> MeasureSet(const QByteArray& prefix) {
    std::vector<qint64> sizes;
    for (qint64 k = 1; !CancelJoin; ++k) {
        auto piece = LockedFile::OpenIfExists(PieceName(prefix, k));
        if (!piece)
            break;
        sizes.push_back(piece->Size());
        piece->Close();
    }
    return sizes;
}

// The set ends at its first missing number; a piece numbered after it means a piece was lost.
void RefuseAGap(const QByteArray& prefix, qint64 missing) {
    const std::vector<qint64> numbers = ExistingPieceNumbers(prefix);
    const auto later = std::upper_bound(numbers.begin(), numbers.end(), missing);
    if (later != numbers.end())
        throw FileIoError({FileStep::Open, PieceName(prefix, missing),
                           QStringLiteral("missing, while %1 is there")
                               .arg(QFile::decodeName(FileNamePart(PieceName(prefix, *later))))});
    if (missing == 1)
        throw FileIoError({FileStep::Open, PieceName(prefix, 1), SystemReason(ENOENT)});
}

// A set whose pieces hold no bytes is complete as soon as it is joined.
int JoinedPercent(qint64 done, qint64 total) {
    return total == 0 ? 100 : ProgressPercent(done, total);
}

JobOutcome JoinPieces(const TJoinJob& job, JobView& view) {
    if (!IsRegularFile(job.PiecePath))
        return {JobOutcome::End::NothingToDo,
                {FileStep::Open, job.PiecePath, SystemReason(ENOENT)}};
    const QByteArray prefix = PiecePrefix(job.PiecePath);
    const QByteArray target = JoinedFileName(job.DestFolder, job.PiecePath);

    // The joined file is created only once the whole set has been opened, so a join that cannot
    // read its set leaves an existing file of that name as it was.
    const std::vector<qint64> sizes = MeasureSet(prefix);
    if (CancelJoin)
        return {JobOutcome::End::Cancelled};
    const qint64 pieceCount = qint64(sizes.size());
    RefuseAGap(prefix, pieceCount + 1);
    if (TargetIsReadByTheJoin(target, job, prefix, pieceCount))
        throw FileIoError(
            {FileStep::Create, target, QStringLiteral("it is one of the pieces being joined")});
    view.ShowFileWritten(target);
    JoinedFile joined(target);
    const qint64 total = std::accumulate(sizes.begin(), sizes.end(), qint64(0));

    // Only the measured set is copied, and only as measured: a piece that came, went or changed
    // size in between would make the joined file differ from what the progress and the success
    // message vouch for.
    FileCopier copier(job.Method, CancelJoin);
    const QString endedEarly = QStringLiteral("the piece ended before its size");
    qint64 done = 0;
    for (qint64 k = 1; k <= pieceCount && !CancelJoin; ++k) {
        const qint64 size = sizes[k - 1];
        LockedFile piece = LockedFile::OpenForReading(PieceName(prefix, k));
        if (piece.Size() != size)
            throw FileIoError({FileStep::Read, piece.Path(),
                               QStringLiteral("the piece changed while the set was being joined")});
        const qint64 copied =
            copier.Copy({piece, 0, joined.Output(), done, size}, endedEarly, [&](qint64 copied) {
                view.ShowBytes({JoinedPercent(done + copied, total), done + copied, total});
            });
        done += copied;
        piece.Close();
        view.ShowProgress({JoinedPercent(done, total), done, total});
    }
    if (CancelJoin)
        return {JobOutcome::End::Cancelled};
    joined.Finish();
    return {JobOutcome::End::Done};
}

} // namespace

QString TrimControlAndBlanks(const QString& text) {
    const auto isTrimmed = [](QChar c) { return c.unicode() <= 32; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text[begin]))
        ++begin;
    while (end > begin && isTrimmed(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

const JobKind JoinKind{CancelJoin, JoinRunning};

void JoinWorker(const TJoinJob& job, JobView& view) {
    RunJob(JoinKind, view, [&] { return JoinPieces(job, view); });
}

bool StartJoinWorker(TJoinJob job, JobView& view) {
    return StartJob(JoinKind, view, [job = std::move(job), &view] { JoinWorker(job, view); });
}
