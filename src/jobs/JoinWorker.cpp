#include "jobs/JoinWorker.h"

#include "base/CheckedFile.h"
#include "base/PathParts.h"
#include "jobs/JobThread.h"
#include "jobs/JoinedFile.h"
#include "jobs/ListedSet.h"
#include "jobs/PieceNames.h"
#include "jobs/Progress.h"
#include "jobs/RepairingJoin.h"
#include "jobs/SpanDigest.h"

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
bool TargetIsReadByTheJoin(const QByteArray& target, const TJoinJob& job, const PieceSet& set,
                           qint64 pieceCount) {
    const auto targetIdentity = IdentityOf(target);
    if (!targetIdentity)
        return false;
    if (IdentityOf(job.PiecePath) == targetIdentity)
        return true;
    for (qint64 k = 1; k <= pieceCount; ++k)
        if (IdentityOf(set.PieceName(k)) == targetIdentity)
            return true;
    return false;
}

// The sizes of pieces 1, 2, … up to the first number that does not exist; cut short by a cancel.
// A piece that exists but cannot be opened stops the join, and so does one that is no regular
// file: /dev/zero would pass for a whole piece.
std::vector<qint64> MeasureSet(const PieceSet& set, const JobControl& control) {
    std::vector<qint64> sizes;
    for (qint64 k = 1; !control.cancel; ++k) {
        auto piece = CheckedFile::OpenIfExists(set.PieceName(k));
        if (!piece)
            break;
        sizes.push_back(piece->Size());
        piece->Close();
    }
    return sizes;
}

// The set ends at its first missing number; a piece numbered after it means a piece was lost.
// Returns why no such piece could be looked for: a folder that lets its pieces be opened but not
// listed hides them.
std::optional<FileFault> RefuseAGap(const PieceSet& set, qint64 missing) {
    int listingError = 0;
    const std::vector<qint64> numbers = set.ExistingNumbers(&listingError);
    const auto later = std::upper_bound(numbers.begin(), numbers.end(), missing);
    if (later != numbers.end())
        throw FileIoError(FileFault::Own(FileStep::Open, set.PieceName(missing),
                                         FaultReason::PieceMissing, set.PieceName(*later)));
    if (missing == 1)
        throw FileIoError(FileFault::System(FileStep::Open, set.PieceName(1), ENOENT));
    if (listingError != 0)
        return FileFault::System(FileStep::Read, set.PieceName(1), listingError);
    return std::nullopt;
}

// A split writes pieces of one size and a last one no larger. Any other shape is a set mixed from
// two splits, or one that a stopped split left short, whose join would be a wrong file.
void RefuseAnotherShape(const PieceSet& set, const std::vector<qint64>& sizes) {
    for (size_t i = 0; i < sizes.size(); ++i) {
        const bool last = i + 1 == sizes.size();
        if (sizes[i] > 0 && (last ? sizes[i] <= sizes[0] : sizes[i] == sizes[0]))
            continue;
        throw FileIoError(FileFault::Compared(
            FileStep::Read, set.PieceName(qint64(i) + 1), FaultReason::PieceOutOfShape,
            QByteArray::number(sizes[i]), QByteArray::number(sizes[0])));
    }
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
    const PieceSet set = PieceSet::FromPiece(job.PiecePath);
    const QByteArray target = set.JoinedFileName(job.DestFolder);

    // The joined file is created only once the whole set has been opened, and its list read, so
    // a join that cannot read its set leaves an existing file of that name as it was.
    const std::vector<qint64> sizes = MeasureSet(set, control);
    if (control.cancel)
        return {JobOutcome::End::Cancelled};
    const qint64 pieceCount = qint64(sizes.size());
    const std::optional<FileFault> gapsUnchecked = RefuseAGap(set, pieceCount + 1);
    const ListedSet listed = ListedSet::Read(set, pieceCount, FileNamePart(target));
    if (!job.AnySizes)
        RefuseAnotherShape(set, sizes);
    if (TargetIsReadByTheJoin(target, job, set, pieceCount))
        throw FileIoError(FileFault::Own(FileStep::Create, target, FaultReason::ReadByTheJoin));
    const qint64 total = std::accumulate(sizes.begin(), sizes.end(), qint64(0));
    view.ShowCreatingFile(target);
    // A result that the list will check takes its name only once every check has passed.
    JoinedFile joined(target, {TemporaryFolder(), FolderPart(job.PiecePath)}, total,
                      listed.ChecksWhole() ? JoinedFile::Naming::OnceChecked
                                           : JoinedFile::Naming::AtOnce);

    // Only the measured set is copied, and only as measured: a piece that came, went or changed
    // size in between would make the joined file differ from what the progress and the success
    // message vouch for.
    FileCopier copier(job.Method, control.cancel);
    // The bytes copied are digested as they are copied, from the pieces that they come from.
    std::optional<SpanDigest> digest;
    if (listed.ChecksWhole())
        digest.emplace(control.cancel, listed.ChecksPieces() ? SpanDigest::Spans::WholeAndEach
                                                             : SpanDigest::Spans::Whole);
    qint64 done = 0;
    JobOutcome outcome{JobOutcome::End::Cancelled};
    try {
        for (qint64 k = 1; k <= pieceCount && !control.cancel; ++k) {
            const qint64 size = sizes[k - 1];
            CheckedFile piece = CheckedFile::OpenForReading(set.PieceName(k));
            if (piece.Size() != size)
                throw FileIoError(
                    FileFault::Own(FileStep::Read, piece.Path(), FaultReason::PieceChanged));
            if (digest)
                digest->Start(piece, 0, size);
            qint64 copied = 0;
            try {
                copied = copier.Copy(
                    {piece, 0, joined.Output(), done, size}, FaultReason::PieceEndedEarly,
                    [&](qint64 copied) {
                        view.ShowBytes({JoinedPercent(done + copied, total), done + copied, total});
                    });
            } catch (...) {
                // The piece closes on the way out; nothing may read it then.
                if (digest)
                    digest->Stop();
                throw;
            }
            if (digest)
                digest->Wait();
            done += copied;
            piece.Close();
            // A cancel may have stopped the digest part way: only a whole one is compared.
            if (listed.ChecksPieces() && !control.cancel)
                listed.CheckPiece(k, digest->SpanFinal());
            view.ShowProgress({JoinedPercent(done, total), done, total});
        }
        if (!control.cancel) {
            if (digest)
                listed.CheckWhole(target, digest->Final());
            joined.Finish();
            JobOutcome done{JobOutcome::End::Done, {}, {}, listed.Check()};
            done.gapsUnchecked = gapsUnchecked;
            return done;
        }
    } catch (const FileIoError& error) {
        outcome = {JobOutcome::End::Failed, error.Fault()};
    }
    outcome.remains = joined.Remains(done);
    return outcome;
}

} // namespace

void JoinWorker(const TJoinJob& job, JobControl& control, JobView& view) {
    RunJob(control, view, [&] {
        return JoinWithRepair(job.PiecePath, control, view,
                              [&] { return JoinPieces(job, control, view); });
    });
}

bool StartJoinWorker(TJoinJob job, JobControl& control, JobView& view) {
    return StartJob(control, view,
                    [job = std::move(job), &control, &view] { JoinWorker(job, control, view); });
}
