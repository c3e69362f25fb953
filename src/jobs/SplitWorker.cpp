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
#include <limits>
#include <thread>
#include <vector>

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
    // Standard input can be a piece of the set too, given with "<".
    const auto source = IdentityOf(job.FromStandardInput ? "/dev/stdin" : job.SourceFile);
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

// The split's source: the file and the size measured at its start, or standard input, whose
// size is known only at its end.
struct SplitSource {
    CheckedFile file;
    std::optional<qint64> size;
};

// The digests of the pieces: the whole file's and each piece's for the list, and each piece's for
// the recovery files, which would otherwise read every piece back to digest it; none without
// either.
std::optional<SpanDigest::Spans> DigestsFor(const TSplitJob& job) {
    if (job.WriteChecksum)
        return SpanDigest::Spans::WholeAndEach;
    if (job.RecoveryPieces > 0)
        return SpanDigest::Spans::Each;
    return std::nullopt;
}

// Also gives each piece written whole its MD5, in `pieceMd5s`, when the split digests them.
JobOutcome CopyIntoPieces(const TSplitJob& job, JobControl& control, JobView& view,
                          std::vector<Md5Hash>& pieceMd5s) {
    const bool byCount = job.PieceCount > 0 && !job.FromStandardInput;
    if (!byCount && job.ChunkSize <= 0)
        return {JobOutcome::End::NoPieceSize};
    std::optional<SplitSource> source;
    try {
        if (job.FromStandardInput) {
            source.emplace(CheckedFile::StandardInput());
            source->file.WidenPipe(FallbackBufferSize);
        } else
            source.emplace(CheckedFile::OpenForReading(job.SourceFile));
    } catch (const FileIoError& error) {
        return {JobOutcome::End::SourceUnopened, error.Fault()};
    }
    if (!job.FromStandardInput)
        source->size = source->file.Size();
    const std::optional<qint64> chunkSize =
        byCount ? PieceSizeForCount(*source->size, job.PieceCount) : job.ChunkSize;
    if (!chunkSize) {
        JobOutcome unfit{JobOutcome::End::CountUnfit};
        unfit.sourceSize = *source->size;
        unfit.piecesAsked = job.PieceCount;
        return unfit;
    }
    // One piece of the whole file is a split only when it was asked for by count. What standard
    // input gave is kept whatever its size: it cannot be read again.
    if (source->size && !byCount && *chunkSize >= *source->size)
        return {JobOutcome::End::TooSmallToSplit};
    const PieceSet set = PieceSet::FromSource(job.DestFolder, job.SourceFile);
    qint64 pieceCount =
        source->size ? (*source->size - 1) / *chunkSize + 1 : std::numeric_limits<qint64>::max();
    RefuseWritingOverTheSource(job, set, pieceCount);
    RefuseUnprotectableSet(job, source->size ? std::optional(pieceCount) : std::nullopt);

    // The list comes first, so that a split stopped in any way leaves one that says so.
    std::optional<CheckedFile> listFile = CreateWhenFree(set.ChecksumFileName(), control, view);
    if (!listFile)
        return {JobOutcome::End::Cancelled};
    SetListWriter list(std::move(*listFile));

    FileCopier copier(job.Method, control.cancel);
    std::optional<SpanDigest> digest;
    if (const auto spans = DigestsFor(job))
        digest.emplace(control.cancel, *spans);
    qint64 done = 0;
    qint64 lastWritten = 0;
    bool cutShort = false;
    bool ended = false; // standard input has reached its end
    bool grew = false;
    // A split that wrote nothing has left the folder as it was, with nothing to tell.
    const auto leftAfterStop = [&] {
        return lastWritten == 0 || (lastWritten == 1 && !cutShort && done == 0)
                   ? LeftoverPieces{}
                   : PiecesLeftAfter(set, lastWritten, cutShort, true);
    };
    // Standard input's total is known only at its end, and then no longer needed.
    const qint64 total = source->size.value_or(0);
    const auto progress = [&](qint64 bytes) {
        return JobProgress{total > 0 ? ProgressPercent(bytes, total) : 0, bytes, total};
    };
    try {
        for (qint64 n = 1; (source->size ? done < *source->size : !ended) && !control.cancel; ++n) {
            // A piece after the first is begun only when standard input has more to give.
            if (!source->size && n > 1 && !copier.MoreToCome(source->file, *chunkSize))
                break;
            // A piece that cannot be created is named by the fault, not among the leftovers.
            lastWritten = n;
            auto piece = CreateWhenFree(set.PieceName(n), control, view);
            if (!piece) {
                lastWritten = n - 1;
                break;
            }
            cutShort = true;
            // The pieces cover the size measured at the start, even when the source grows.
            const qint64 length =
                source->size ? std::min(*chunkSize, *source->size - done) : *chunkSize;
            const qint64 from = source->size ? done : WhereItStands;
            if (digest && source->size)
                digest->Start(source->file, done, length);
            else if (digest)
                digest->StartGiven();
            const qint64 written =
                copier.Copy({source->file, from, *piece, 0, length,
                             source->size ? nullptr : (digest ? &*digest : nullptr)},
                            FaultReason::SourceShrank,
                            [&](qint64 copied) { view.ShowBytes(progress(done + copied)); });
            if (digest)
                digest->Wait();
            done += written;
            piece->Close();
            ended = !source->size && written < length && !control.cancel;
            cutShort = written < length && !ended;
            // A cancel ends the digest where it stands, which may be before the piece's end.
            if (digest && !cutShort && !control.cancel) {
                pieceMd5s.push_back(digest->SpanFinal());
                if (job.WriteChecksum)
                    list.AddPiece(FileNamePart(set.PieceName(n)), pieceMd5s.back());
            }
            view.ShowProgress(progress(done));
        }
        if (!source->size)
            pieceCount = lastWritten;
        grew = source->size && source->file.Size() > *source->size;
        source->file.Close();
        if (!control.cancel) {
            if (job.WriteChecksum)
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
        std::vector<Md5Hash> pieceMd5s;
        JobOutcome split = CopyIntoPieces(job, control, view, pieceMd5s);
        return WithRecoveryFiles(job, std::move(split), pieceMd5s, control, view);
    });
}

bool StartSplitWorker(TSplitJob job, JobControl& control, JobView& view) {
    return StartJob(control, view,
                    [job = std::move(job), &control, &view] { SplitWorker(job, control, view); });
}
