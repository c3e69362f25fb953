#include "jobs/SplitWorker.h"

#include "base/CheckedFile.h"
#include "base/PathParts.h"
#include "jobs/JobThread.h"
#include "jobs/PieceNames.h"
#include "jobs/Progress.h"
#include "jobs/SetListWriter.h"
#include "jobs/SpanDigest.h"
#include "jobs/SplitRecovery.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// A piece that another program or job holds is tried again for a while, until it lets go; any
// other fault (no such folder, no permission, a full disk) will not pass by waiting.
constexpr int PieceCreateTries = 40;
constexpr auto PieceCreatePause = std::chrono::milliseconds(50);

// A new file for the split, emptied: a piece, or the set's checksum list. Nothing when the split
// was cancelled while waiting for it.
std::optional<CheckedFile> CreateWhenFree(const QByteArray& path, const JobControl& control,
                                          JobView& view) {
    view.ShowCreatingFile(path);
    for (int attempt = 1;; ++attempt) {
        try {
            return CheckedFile::CreateForWriting(path);
        } catch (const FileIoError& error) {
            if (error.Fault().reason != FaultReason::InUseElsewhere || attempt == PieceCreateTries)
                throw;
        }
        std::this_thread::sleep_for(PieceCreatePause);
        if (control.cancel)
            return std::nullopt;
    }
}

// Only a name that is already there can lead to the source, through a link of either kind; its
// lock cannot be relied on to refuse it, since some filesystems take no locks.
void RefuseWritingOverTheSource(const TSplitJob& job, const PieceSet& set, qint64 pieceCount) {
    const auto source = IdentityOf(job.SourceFile);
    if (!source)
        return;
    for (const qint64 k : set.ExistingNumbers())
        if (k <= pieceCount && IdentityOf(set.PieceName(k)) == source)
            throw FileIoError(
                FileFault::Own(FileStep::Create, set.PieceName(k), FaultReason::PieceIsSource));
    if (IdentityOf(set.ChecksumFileName()) == source)
        throw FileIoError(
            FileFault::Own(FileStep::Create, set.ChecksumFileName(), FaultReason::PieceIsSource));
}

// The pieces of the same name numbered above `last`, the last piece written, which is named as
// cut short when the split stopped inside it. `listed`: a checksum list of the new set stays
// beside them.
LeftoverPieces PiecesLeftAfter(const PieceSet& set, qint64 last, bool lastCutShort, bool listed) {
    const std::vector<qint64> numbers = set.ExistingNumbers();
    LeftoverPieces left;
    left.listed = listed;
    if (lastCutShort)
        left.cutShort = set.PieceName(last);
    const auto after = std::upper_bound(numbers.begin(), numbers.end(), last);
    auto gap = after;
    while (gap != numbers.end() && *gap == last + 1 + (gap - after))
        ++gap;
    if (gap != after) {
        left.first = set.PieceName(*after);
        left.last = set.PieceName(*(gap - 1));
    }
    if (gap != numbers.end()) {
        left.beyondGapFirst = set.PieceName(*gap);
        left.beyondGapLast = set.PieceName(numbers.back());
    }
    return left;
}

// The piece size that cuts `size` bytes into `count` pieces of one size and a last one no larger,
// none empty; nothing where none does. Only the smallest size that `count` pieces cover can.
std::optional<qint64> PieceSizeForCount(qint64 size, qint64 count) {
    if (size < count)
        return std::nullopt;
    const qint64 pieceSize = (size - 1) / count + 1;
    if ((count - 1) * pieceSize >= size)
        return std::nullopt;
    return pieceSize;
}

JobOutcome CopyIntoPieces(const TSplitJob& job, JobControl& control, JobView& view) {
    const bool byCount = job.PieceCount > 0;
    if (!byCount && job.ChunkSize <= 0)
        return {JobOutcome::End::NoPieceSize};
    std::optional<CheckedFile> source;
    try {
        source.emplace(CheckedFile::OpenForReading(job.SourceFile));
    } catch (const FileIoError& error) {
        return {JobOutcome::End::SourceUnopened, error.Fault()};
    }
    const qint64 size = source->Size();
    const std::optional<qint64> chunkSize =
        byCount ? PieceSizeForCount(size, job.PieceCount) : job.ChunkSize;
    if (!chunkSize) {
        JobOutcome unfit{JobOutcome::End::CountUnfit};
        unfit.sourceSize = size;
        unfit.piecesAsked = job.PieceCount;
        return unfit;
    }
    // One piece of the whole file is a split only when it was asked for by count.
    if (!byCount && *chunkSize >= size)
        return {JobOutcome::End::TooSmallToSplit};
    const PieceSet set = PieceSet::FromSource(job.DestFolder, job.SourceFile);
    const qint64 pieceCount = (size - 1) / *chunkSize + 1;
    RefuseWritingOverTheSource(job, set, pieceCount);
    RefuseUnprotectableSet(job, pieceCount);

    // The list comes first, so that a split stopped in any way leaves one that says so.
    std::optional<CheckedFile> listFile = CreateWhenFree(set.ChecksumFileName(), control, view);
    if (!listFile)
        return {JobOutcome::End::Cancelled};
    SetListWriter list(std::move(*listFile));

    FileCopier copier(job.Method, control.cancel);
    std::optional<SpanDigest> digest;
    if (job.WriteChecksum)
        digest.emplace(control.cancel, SpanDigest::Spans::WholeAndEach);
    qint64 done = 0;
    qint64 lastWritten = 0;
    bool cutShort = false;
    bool grew = false;
    // A split that wrote nothing has left the folder as it was, with nothing to tell.
    const auto leftAfterStop = [&] {
        return lastWritten == 0 || (lastWritten == 1 && !cutShort && done == 0)
                   ? LeftoverPieces{}
                   : PiecesLeftAfter(set, lastWritten, cutShort, true);
    };
    try {
        for (qint64 n = 1; done < size && !control.cancel; ++n) {
            // A piece that cannot be created is named by the fault, not among the leftovers.
            lastWritten = n;
            auto piece = CreateWhenFree(set.PieceName(n), control, view);
            if (!piece) {
                lastWritten = n - 1;
                break;
            }
            cutShort = true;
            // The pieces cover the size measured at the start, even when the source grows.
            const qint64 length = std::min(*chunkSize, size - done);
            if (digest)
                digest->Start(*source, done, length);
            const qint64 written = copier.Copy(
                {*source, done, *piece, 0, length}, FaultReason::SourceShrank, [&](qint64 copied) {
                    view.ShowBytes({ProgressPercent(done + copied, size), done + copied, size});
                });
            if (digest)
                digest->Wait();
            done += written;
            piece->Close();
            cutShort = written < length;
            if (digest && !cutShort)
                list.AddPiece(FileNamePart(set.PieceName(n)), digest->SpanFinal());
            view.ShowProgress({ProgressPercent(done, size), done, size});
        }
        grew = source->Size() > size;
        source->Close();
        if (!control.cancel) {
            if (digest)
                list.Finish(FileNamePart(job.SourceFile), digest->Final());
            else
                list.Remove();
        }
    } catch (const FileIoError& error) {
        if (digest)
            digest->Stop();
        return {JobOutcome::End::Failed, error.Fault(), leftAfterStop()};
    }
    if (control.cancel)
        return {JobOutcome::End::Cancelled, {}, leftAfterStop()};
    JobOutcome outcome{
        JobOutcome::End::Done, {}, PiecesLeftAfter(set, pieceCount, false, job.WriteChecksum)};
    outcome.pieceCount = pieceCount;
    if (grew)
        outcome.grownSource = job.SourceFile;
    return outcome;
}

} // namespace

void SplitWorker(const TSplitJob& job, JobControl& control, JobView& view) {
    RunJob(control, view, [&] {
        return WithRecoveryFiles(job, CopyIntoPieces(job, control, view), control, view);
    });
}

bool StartSplitWorker(TSplitJob job, JobControl& control, JobView& view) {
    return StartJob(control, view,
                    [job = std::move(job), &control, &view] { SplitWorker(job, control, view); });
}
