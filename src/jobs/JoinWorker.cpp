#include "jobs/JoinWorker.h"

#include "base/LockedFile.h"
#include "base/PathParts.h"
#include "jobs/JobThread.h"
#include "jobs/JoinedFile.h"
#include "jobs/PieceNames.h"
#include "jobs/Progress.h"

#include <algorithm>
#include <cerrno>
#include <numeric>
#include <sys/stat.h>
#include <vector>

namespace {

// Why the chosen piece is no file to join; nothing when it is a regular file.
std::optional<FileFault> WhyNotAPiece(const QByteArray& path) {
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return FileFault::System(FileStep::Open, path, path.isEmpty() ? ENOENT : errno);
    if (S_ISDIR(info.st_mode))
        return FileFault::System(FileStep::Open, path, EISDIR);
    if (!S_ISREG(info.st_mode))
        return FileFault::Own(FileStep::Open, path, FaultReason::NotARegularFile);
    return std::nullopt;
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

// A device holds no piece's bytes: /dev/zero would add none and pass for a whole piece.
void RefuseAnythingButAFile(const LockedFile& piece) {
    if (!piece.IsRegular())
        throw FileIoError(
            FileFault::Own(FileStep::Open, piece.Path(), FaultReason::NotARegularFile));
}

// The sizes of pieces 1, 2, … up to the first number that does not exist; cut short by a cancel.
// A piece that exists but cannot be opened stops the join.
std::vector<qint64> MeasureSet(const QByteArray& prefix, const JobControl& control) {
    std::vector<qint64> sizes;
    for (qint64 k = 1; !control.cancel; ++k) {
        auto piece = LockedFile::OpenIfExists(PieceName(prefix, k));
        if (!piece)
            break;
        RefuseAnythingButAFile(*piece);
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
        throw FileIoError(FileFault::Own(FileStep::Open, PieceName(prefix, missing),
                                         FaultReason::PieceMissing, PieceName(prefix, *later)));
    if (missing == 1)
        throw FileIoError(FileFault::System(FileStep::Open, PieceName(prefix, 1), ENOENT));
}

// Where the system keeps temporary files, ending in the path delimiter.
QByteArray TemporaryFolder() {
    QByteArray folder = qgetenv("TMPDIR");
    if (folder.isEmpty())
        folder = "/tmp";
    return folder.endsWith('/') ? folder : folder + '/';
}

// A set whose pieces hold no bytes is complete as soon as it is joined.
int JoinedPercent(qint64 done, qint64 total) {
    return total == 0 ? 100 : ProgressPercent(done, total);
}

JobOutcome JoinPieces(const TJoinJob& job, JobControl& control, JobView& view) {
    if (const auto fault = WhyNotAPiece(job.PiecePath))
        return {JobOutcome::End::PieceUnopened, *fault};
    const QByteArray prefix = PiecePrefix(job.PiecePath);
    const QByteArray target = JoinedFileName(job.DestFolder, job.PiecePath);

    // The joined file is created only once the whole set has been opened, so a join that cannot
    // read its set leaves an existing file of that name as it was.
    const std::vector<qint64> sizes = MeasureSet(prefix, control);
    if (control.cancel)
        return {JobOutcome::End::Cancelled};
    const qint64 pieceCount = qint64(sizes.size());
    RefuseAGap(prefix, pieceCount + 1);
    if (TargetIsReadByTheJoin(target, job, prefix, pieceCount))
        throw FileIoError(FileFault::Own(FileStep::Create, target, FaultReason::ReadByTheJoin));
    const qint64 total = std::accumulate(sizes.begin(), sizes.end(), qint64(0));
    view.ShowFileWritten(target);
    JoinedFile joined(target, {TemporaryFolder(), FolderPart(job.PiecePath)}, total);

    // Only the measured set is copied, and only as measured: a piece that came, went or changed
    // size in between would make the joined file differ from what the progress and the success
    // message vouch for.
    FileCopier copier(job.Method, control.cancel);
    qint64 done = 0;
    for (qint64 k = 1; k <= pieceCount && !control.cancel; ++k) {
        const qint64 size = sizes[k - 1];
        LockedFile piece = LockedFile::OpenForReading(PieceName(prefix, k));
        RefuseAnythingButAFile(piece);
        if (piece.Size() != size)
            throw FileIoError(
                FileFault::Own(FileStep::Read, piece.Path(), FaultReason::PieceChanged));
        const qint64 copied = copier.Copy(
            {piece, 0, joined.Output(), done, size}, FaultReason::PieceEndedEarly,
            [&](qint64 copied) {
                view.ShowBytes({JoinedPercent(done + copied, total), done + copied, total});
            });
        done += copied;
        piece.Close();
        view.ShowProgress({JoinedPercent(done, total), done, total});
    }
    if (control.cancel)
        return {JobOutcome::End::Cancelled};
    joined.Finish();
    return {JobOutcome::End::Done};
}

} // namespace

void JoinWorker(const TJoinJob& job, JobControl& control, JobView& view) {
    RunJob(control, view, [&] { return JoinPieces(job, control, view); });
}

bool StartJoinWorker(TJoinJob job, JobControl& control, JobView& view) {
    return StartJob(control, view,
                    [job = std::move(job), &control, &view] { JoinWorker(job, control, view); });
}
