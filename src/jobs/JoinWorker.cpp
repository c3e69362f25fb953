#include "jobs/JoinWorker.h"

#include "base/CheckedFile.h"
#include "base/PathParts.h"
#include "base/RegularFile.h"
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
#include <vector>

namespace {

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

// The piece of that name, or nothing where the set ends: no file bears the name, or the system
// refuses the name as too long, so that no piece can bear it.
std::optional<CheckedFile> OpenIfPiece(const QByteArray& name) {
    try {
        return CheckedFile::OpenIfExists(name);
    } catch (const FileIoError& error) {
        if (error.Fault().reason != FaultReason::SystemError || error.Fault().error != ENAMETOOLONG)
            throw;
        return std::nullopt;
    }
}

// The sizes of pieces 1, 2, … up to the first number that no piece bears; cut short by a cancel.
// A piece that exists but cannot be opened stops the join, and so does one that is no regular
// file: /dev/zero would pass for a whole piece.
std::vector<qint64> MeasureSet(const PieceSet& set, const JobControl& control) {
    std::vector<qint64> sizes;
    for (qint64 k = 1; !control.cancel; ++k) {
        auto piece = OpenIfPiece(set.PieceName(k));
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
// two splits, or one that a stopped split left short, whose join would be a wrong file. A lone
// empty piece is what a split of an empty standard input writes.
void RefuseAnotherShape(const PieceSet& set, const std::vector<qint64>& sizes) {
    for (size_t i = 0; i < sizes.size(); ++i) {
        const bool last = i + 1 == sizes.size();
        if ((sizes[i] > 0 || sizes.size() == 1) &&
            (last ? sizes[i] <= sizes[0] : sizes[i] == sizes[0]))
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
    if (const auto fault = WhyNotARegularFile(job.PiecePath))
        return {JobOutcome::End::PieceUnopened, *fault};
    // Its set would be looked for under names that no split wrote. No file was opened for it:
    // the name alone is refused.
    if (!IsPieceName(job.PiecePath))
        throw FileIoError(
            FileFault::Own(FileStep::None, {}, FaultReason::NotAPiece, job.PiecePath));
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
    // Standard output can be a piece of the set too, given with ">>".
    const QByteArray written = job.ToStandardOutput ? QByteArray("/dev/stdout") : target;
    if (TargetIsReadByTheJoin(written, job, set, pieceCount))
        throw FileIoError(FileFault::Own(FileStep::Create, written, FaultReason::ReadByTheJoin));
    const qint64 total = std::accumulate(sizes.begin(), sizes.end(), qint64(0));
    std::optional<CheckedFile> standardOutput;
    std::optional<JoinedFile> joined;
    if (job.ToStandardOutput) {
        standardOutput.emplace(CheckedFile::StandardOutput());
    } else {
        view.ShowCreatingFile(target);
        // A result that the list will check takes its name only once every check has passed.
        joined.emplace(
            target, QList<QByteArray>{TemporaryFolder(), FolderPart(job.PiecePath)}, total,
            listed.ChecksWhole() ? JoinedFile::Naming::OnceChecked : JoinedFile::Naming::AtOnce);
    }
    const CheckedFile& output = standardOutput ? *standardOutput : joined->Output();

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
                    {piece, 0, output, standardOutput ? WhereItStands : done, size},
                    FaultReason::PieceEndedEarly, [&](qint64 copied) {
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
            if (joined)
                joined->Finish();
            else
                standardOutput->Close();
            JobOutcome done{JobOutcome::End::Done, {}, {}, listed.Check()};
            done.gapsUnchecked = gapsUnchecked;
            return done;
        }
    } catch (const FileIoError& error) {
        outcome = {JobOutcome::End::Failed, error.Fault()};
    }
    if (joined)
        outcome.remains = joined->Remains(done);
    return outcome;
}

} // namespace

void JoinWorker(const TJoinJob& job, JobControl& control, JobView& view) {
    RunJob(control, view, [&] {
        return JoinWithRepair(job.PiecePath, job.ToStandardOutput, control, view,
                              [&] { return JoinPieces(job, control, view); });
    });
}

bool StartJoinWorker(TJoinJob job, JobControl& control, JobView& view) {
    return StartJob(control, view,
                    [job = std::move(job), &control, &view] { JoinWorker(job, control, view); });
}
