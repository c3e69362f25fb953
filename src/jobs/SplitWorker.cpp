#include "jobs/SplitWorker.h"

#include "base/LockedFile.h"
#include "jobs/JobThread.h"
#include "jobs/PieceNames.h"
#include "jobs/Progress.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// A piece that cannot be created is tried again for a while (a folder being remounted, a file
// briefly held by another job) before the split gives up.
constexpr int PieceCreateTries = 40;
constexpr auto PieceCreatePause = std::chrono::milliseconds(50);

// Nothing when the split was cancelled while waiting for the piece.
std::optional<LockedFile> CreatePiece(const QByteArray& path, const JobControl& control,
                                      JobView& view) {
    view.ShowFileWritten(path);
    for (int attempt = 1;; ++attempt) {
        try {
            return LockedFile::CreateForWriting(path);
        } catch (const FileIoError&) {
            if (attempt == PieceCreateTries)
                throw;
        }
        std::this_thread::sleep_for(PieceCreatePause);
        if (control.cancel)
            return std::nullopt;
    }
}

// The pieces after `last` that an earlier, longer split of the same name left in the folder.
LeftoverPieces PiecesLeftAfter(const TSplitJob& job, qint64 last) {
    const QByteArray prefix = PiecePrefix(PieceFileName(job.DestFolder, job.SourceFile, 1));
    const std::vector<qint64> numbers = ExistingPieceNumbers(prefix);
    auto run = std::lower_bound(numbers.begin(), numbers.end(), last + 1);
    if (run == numbers.end() || *run != last + 1)
        return {};
    auto end = run + 1;
    while (end != numbers.end() && *end == *(end - 1) + 1)
        ++end;
    return {PieceName(prefix, *run), PieceName(prefix, *(end - 1))};
}

JobOutcome CopyIntoPieces(const TSplitJob& job, JobControl& control, JobView& view) {
    if (job.ChunkSize <= 0)
        return {JobOutcome::End::NoPieceSize};
    std::optional<LockedFile> source;
    try {
        source.emplace(LockedFile::OpenForReading(job.SourceFile));
    } catch (const FileIoError& error) {
        return {JobOutcome::End::SourceUnopened, error.Fault()};
    }
    const qint64 size = source->Size();
    if (job.ChunkSize >= size)
        return {JobOutcome::End::TooSmallToSplit};

    FileCopier copier(job.Method, control.cancel);
    qint64 done = 0;
    for (qint64 n = 1; done < size && !control.cancel; ++n) {
        auto piece = CreatePiece(PieceFileName(job.DestFolder, job.SourceFile, n), control, view);
        if (!piece)
            break;
        // The pieces cover the size measured at the start, even when the source grows meanwhile.
        const qint64 length = std::min(job.ChunkSize, size - done);
        const qint64 written = copier.Copy(
            {*source, done, *piece, 0, length}, FaultReason::SourceShrank, [&](qint64 copied) {
                view.ShowBytes({ProgressPercent(done + copied, size), done + copied, size});
            });
        done += written;
        piece->Close();
        view.ShowProgress({ProgressPercent(done, size), done, size});
    }
    const bool grew = source->Size() > size;
    source->Close();
    if (control.cancel)
        return {JobOutcome::End::Cancelled};
    const qint64 pieceCount = (size - 1) / job.ChunkSize + 1;
    JobOutcome outcome{JobOutcome::End::Done, {}, PiecesLeftAfter(job, pieceCount)};
    if (grew)
        outcome.grownSource = job.SourceFile;
    return outcome;
}

} // namespace

void SplitWorker(const TSplitJob& job, JobControl& control, JobView& view) {
    RunJob(control, view, [&] { return CopyIntoPieces(job, control, view); });
}

bool StartSplitWorker(TSplitJob job, JobControl& control, JobView& view) {
    return StartJob(control, view,
                    [job = std::move(job), &control, &view] { SplitWorker(job, control, view); });
}
