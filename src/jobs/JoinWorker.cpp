#include "JoinWorker.h"

#include "JobCommon.h"
#include "LangText.h"
#include "LockedFile.h"
#include "PieceNames.h"

#include <QFileInfo>
#include <array>
#include <numeric>
#include <vector>

namespace {

QString PieceName(const QString& prefix, qint64 k) {
    return prefix + QString::number(k);
}

// Writing the joined file must never empty a file that the join reads: the chosen piece, or any
// piece of its set. Compared by identity, so links and other spellings of a path are caught too.
bool TargetIsReadByTheJoin(const QString& target, const TJoinJob& job, const QString& prefix) {
    const auto targetIdentity = IdentityOf(target);
    if (!targetIdentity)
        return false;
    if (IdentityOf(job.PiecePath) == targetIdentity)
        return true;
    for (qint64 k = 1;; ++k) {
        const auto pieceIdentity = IdentityOf(PieceName(prefix, k));
        if (!pieceIdentity)
            return false;
        if (pieceIdentity == targetIdentity)
            return true;
    }
}

// The sizes of pieces 1, 2, … up to the first that cannot be opened; cut short by a cancel.
std::vector<qint64> MeasureSet(const QString& prefix) {
    std::vector<qint64> sizes;
    for (qint64 k = 1; !CancelJoin; ++k) {
        auto piece = LockedFile::OpenForReading(PieceName(prefix, k));
        if (!piece)
            break;
        sizes.push_back(piece->Size());
        piece->Close();
    }
    return sizes;
}

// A set whose pieces hold no bytes is complete as soon as it is joined.
int JoinedPercent(qint64 done, qint64 total) {
    return total == 0 ? 100 : ProgressPercent(done, total);
}

void JoinPieces(const TJoinJob& job, JobView& view) {
    if (!QFileInfo(job.PiecePath).isFile())
        return;
    const QString prefix = PiecePrefix(job.PiecePath);
    const QString target = JoinedFileName(job.DestFolder, job.PiecePath);
    if (TargetIsReadByTheJoin(target, job, prefix)) {
        view.ShowWarning(GetLangText(LangKey::MSG_JOIN_ERROR));
        return;
    }
    auto joined = LockedFile::CreateForWriting(target);
    if (!joined)
        return;

    const std::vector<qint64> sizes = MeasureSet(prefix);
    const qint64 total = std::accumulate(sizes.begin(), sizes.end(), qint64(0));

    // Only the measured set is copied, and only as measured: a piece that came, went or changed
    // size in between would make the joined file differ from what the progress and the success
    // message vouch for.
    std::array<char, CopyBlockSize> buffer;
    qint64 done = 0;
    ProgressReporter progress(view);
    for (qint64 k = 1; k <= qint64(sizes.size()) && !CancelJoin; ++k) {
        const QString name = PieceName(prefix, k);
        const qint64 size = sizes[k - 1];
        auto piece = LockedFile::OpenForReading(name);
        if (!piece || piece->Size() != size)
            throw FileIoError("the piece changed while joining: " + name.toStdString());
        qint64 copied = 0;
        while (copied < size && !CancelJoin) {
            const qint64 got =
                piece->ReadAt(buffer.data(), std::min(CopyBlockSize, size - copied), copied);
            if (got == 0)
                throw FileIoError("the piece ended early: " + name.toStdString());
            joined->WriteAt(buffer.data(), got, done + copied);
            copied += got;
        }
        done += copied;
        piece->Close();
        progress.Report(JoinedPercent(done, total));
    }
    joined->Close();
    if (!CancelJoin)
        view.ShowInfo(GetLangText(LangKey::MSG_JOIN_SUCCESS));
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

const JobKind JoinKind{CancelJoin, JoinRunning, LangKey::CMD_JOIN, LangKey::MSG_JOIN_ERROR};

void JoinWorker(const TJoinJob& job, JobView& view) {
    RunJob(JoinKind, view, [&] { JoinPieces(job, view); });
}

bool StartJoinWorker(TJoinJob job, JobView& view) {
    return StartJob(JoinKind, view, [job = std::move(job), &view] { JoinWorker(job, view); });
}
