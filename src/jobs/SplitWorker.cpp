#include "SplitWorker.h"

#include "JobCommon.h"
#include "LangText.h"
#include "LockedFile.h"
#include "PieceNames.h"

#include <array>
#include <chrono>
#include <thread>

namespace {

// A piece that cannot be created is tried again for a while (a folder being remounted, a file
// briefly held by another job) before the split gives up.
constexpr int PieceCreateTries = 40;
constexpr auto PieceCreatePause = std::chrono::milliseconds(50);

// Nothing when the split was cancelled while waiting for the piece.
std::optional<LockedFile> CreatePiece(const QString& path) {
    for (int attempt = 1;; ++attempt) {
        if (auto piece = LockedFile::CreateForWriting(path))
            return piece;
        if (attempt == PieceCreateTries)
            throw FileIoError("cannot create " + path.toStdString());
        std::this_thread::sleep_for(PieceCreatePause);
        if (CancelSplit)
            return std::nullopt;
    }
}

void CopyIntoPieces(const TSplitJob& job, JobView& view) {
    auto source = LockedFile::OpenForReading(job.SourceFile);
    if (!source) {
        view.ShowWarning(GetLangText(LangKey::MSG_FILE_ERROR));
        return;
    }
    const qint64 size = source->Size();
    if (job.ChunkSize >= size) {
        view.ShowWarning(GetLangText(LangKey::MSG_CHUNK_TOO_BIG));
        return;
    }

    std::array<char, CopyBlockSize> buffer;
    const qint64 block = std::min(job.ChunkSize, CopyBlockSize);
    qint64 done = 0;
    ProgressReporter progress(view);
    for (qint64 n = 1; done < size && !CancelSplit; ++n) {
        auto piece = CreatePiece(PieceFileName(job.DestFolder, job.SourceFile, n));
        if (!piece)
            break;
        qint64 written = 0;
        while (written < job.ChunkSize && !CancelSplit) {
            const qint64 got = source->ReadAt(
                buffer.data(), std::min(block, job.ChunkSize - written), done + written);
            if (got == 0) {
                if (done + written < size)
                    throw FileIoError("the source ended early: " + job.SourceFile.toStdString());
                break;
            }
            piece->WriteAt(buffer.data(), got, written);
            written += got;
        }
        done += written;
        piece->Close();
        progress.Report(ProgressPercent(done, size));
    }
    source->Close();
    if (!CancelSplit)
        view.ShowInfo(GetLangText(LangKey::MSG_SPLIT_SUCCESS));
}

} // namespace

const JobKind SplitKind{CancelSplit, SplitRunning, LangKey::CMD_SPLIT, LangKey::MSG_SPLIT_ERROR};

void SplitWorker(const TSplitJob& job, JobView& view) {
    RunJob(SplitKind, view, [&] { CopyIntoPieces(job, view); });
}

bool StartSplitWorker(TSplitJob job, JobView& view) {
    return StartJob(SplitKind, view, [job = std::move(job), &view] { SplitWorker(job, view); });
}
