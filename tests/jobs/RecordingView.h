/*
 * Turns what a job reports into short strings that tests can compare whole. Progress and outcomes
 * go through one recording step into a single ordered list, while byte counts and the names of
 * files being created go to lists of their own. A mutex guards the lists, so a test can read them
 * while the worker is still reporting; the readers hand out copies. The wording of an outcome is
 * built by a static function that touches no shared state.
 */
#pragma once

#include "base/PathParts.h"
#include "jobs/JobView.h"
#include "lang/ReasonWords.h"

#include <QFile>
#include <QMutex>
#include <QStringList>
#include <functional>

// Records a worker's reports in order, as "progress 40", "done", "done, left /a to /b" (pieces
// that a join would take in), "done, unlisted /a to /b" (pieces beside the set's list, which a
// join refuses), "done, /source grew", "cancelled, cut short /c", "failed write /path: reason",
// "done, matches /x.md5", "cancelled, nothing left /x", "failed ..., /x kept",
// "cancelled, /x holds 10 of 30", "done, gaps unchecked failed read /x.001: reason" and the like.
// An optional hook runs on each in the worker's thread.
class RecordingView : public JobView {
public:
    // Read without the mutex, so set it before the worker starts to report.
    std::function<void(const QString& effect)> onEffect;

    void ShowProgress(const JobProgress& progress) override {
        Record("progress " + QString::number(progress.percent));
    }
    void ShowOutcome(const JobOutcome& outcome) override { Record(Describe(outcome)); }
    // Kept apart from the effects, whose order the tests compare whole.
    void ShowBytes(const JobProgress& progress) override {
        QMutexLocker lock(&mutex);
        bytesDone << progress.done;
    }
    void ShowCreatingFile(const QByteArray& path) override {
        QMutexLocker lock(&mutex);
        filesWritten << QFile::decodeName(path);
    }

    // Builds the additions first, in a fixed order, and then puts the word for the end before
    // them. Tests compare the text whole, so moving a block below changes what they must expect.
    static QString Describe(const JobOutcome& outcome) {
        // Indexed by the number of the FileStep, so the words must stay in the order of that enum,
        // and a new step needs a word here.
        static const char* const steps[] = {"",      "open",  "create",  "read",
                                            "write", "close", "replace", "remove"};
        const FileFault& fault = outcome.fault;
        // The reasons in the terminal's English, as the tests compare them.
        const QString reason = ReasonWords(fault, {BuiltInText, [](const QByteArray& path) {
                                                       return QFile::decodeName(FileNamePart(path));
                                                   }});
        // A write fault on /path gives "write /path: reason". With neither step nor path only a
        // blank and the reason remain, which is why some of the ends below trim it.
        const QString where =
            QString(steps[int(fault.step)]) +
            (fault.path.isEmpty() ? "" : " " + QFile::decodeName(fault.path) + ":") + " " + reason;
        const LeftoverPieces& left = outcome.leftovers;
        QString leftovers;
        if (!left.cutShort.isEmpty())
            leftovers += ", cut short " + left.cutShort;
        if (!left.first.isEmpty())
            leftovers +=
                (left.listed ? ", unlisted " : ", left ") + left.first + " to " + left.last;
        if (!left.beyondGapFirst.isEmpty())
            leftovers += ", beyond a gap " + left.beyondGapFirst + " to " + left.beyondGapLast;
        if (!outcome.grownSource.isEmpty())
            leftovers += ", " + outcome.grownSource + " grew";
        // Describes the fault as a failed outcome of its own, which gives "gaps unchecked failed
        // read /x.001: reason". That inner outcome is given only an end and a fault, so the call
        // does not nest further.
        if (outcome.gapsUnchecked)
            leftovers +=
                ", gaps unchecked " + Describe({JobOutcome::End::Failed, *outcome.gapsUnchecked});
        for (const QByteArray& piece : outcome.rebuiltPieces)
            leftovers += ", rebuilt " + QFile::decodeName(FileNamePart(piece));
        if (!outcome.recoveryIndex.isEmpty())
            leftovers += QString(", %1 can lose %2")
                             .arg(QFile::decodeName(FileNamePart(outcome.recoveryIndex)))
                             .arg(outcome.piecesItCanLose);
        // Only these two results add words here; any other leaves the text as it is.
        const ChecksumCheck& check = outcome.checksum;
        if (check.result == ChecksumCheck::Result::Matched)
            leftovers += ", matches " + check.list;
        if (check.result == ChecksumCheck::Result::Unchecked)
            leftovers += ", unchecked " + Describe({JobOutcome::End::Failed, check.why});
        // The kinds exclude one another, so at most one of these phrases is added.
        const JoinRemains& remains = outcome.remains;
        switch (remains.kind) {
        case JoinRemains::Kind::NothingLeft:
            leftovers += ", nothing left " + remains.path;
            break;
        case JoinRemains::Kind::OldFileKept:
            leftovers += ", " + remains.path + " kept";
            break;
        case JoinRemains::Kind::Incomplete:
            leftovers += QString(", %1 holds %2 of %3")
                             .arg(QFile::decodeName(remains.path))
                             .arg(remains.held)
                             .arg(remains.total);
            break;
        case JoinRemains::Kind::None:
            break;
        }
        // Only Done, Cancelled and Failed carry the additions gathered above; the other ends
        // return without them. There is no default case, so a compiler can warn when an end is
        // added to the enum and not handled here.
        switch (outcome.end) {
        case JobOutcome::End::Done:
            return "done" + leftovers;
        case JobOutcome::End::Cancelled:
            return "cancelled" + leftovers;
        case JobOutcome::End::PieceUnopened:
            return "piece unopened " + where;
        case JobOutcome::End::NoPieceSize:
            return "no piece size";
        case JobOutcome::End::TooSmallToSplit:
            return "too small to split";
        case JobOutcome::End::CountUnfit:
            return QString("%1 bytes make no %2 pieces")
                .arg(outcome.sourceSize)
                .arg(outcome.piecesAsked);
        case JobOutcome::End::SourceUnopened:
            return "unopened " + where.trimmed();
        case JobOutcome::End::Failed:
            return "failed " + where.trimmed() + leftovers;
        }
        return "?";
    }

    // The copy is made under the lock, so the caller can go through it while the worker adds more.
    QStringList Effects() const {
        QMutexLocker lock(&mutex);
        return effects;
    }
    QList<qint64> BytesDone() const {
        QMutexLocker lock(&mutex);
        return bytesDone;
    }
    QStringList FilesWritten() const {
        QMutexLocker lock(&mutex);
        return filesWritten;
    }
    // The outcomes reported; a job reports exactly one.
    QStringList Outcomes() const {
        // Goes through Effects() without locking here: QMutex is not recursive, and taking it
        // twice in one thread would deadlock.
        QStringList ends;
        for (const QString& effect : Effects())
            if (!effect.startsWith("progress "))
                ends << effect;
        return ends;
    }
    int LastProgress() const {
        // Stays -1 where no progress was reported, which sets that apart from a report of 0.
        int last = -1;
        // "progress " is 9 characters long, so mid(9) of "progress 40" leaves "40". Later reports
        // overwrite earlier ones, and the last one is returned, not the largest.
        for (const QString& effect : Effects())
            if (effect.startsWith("progress "))
                last = effect.mid(9).toInt();
        return last;
    }

private:
    // The inner block frees the mutex before the hook runs, so a hook may call Effects() or the
    // other readers without deadlock. The effect is already in the list by then, and the worker
    // waits until the hook returns.
    void Record(const QString& effect) {
        {
            QMutexLocker lock(&mutex);
            effects << effect;
        }
        if (onEffect)
            onEffect(effect);
    }

    // Mutable because the const readers lock it too.
    mutable QMutex mutex;
    QStringList effects;
    QList<qint64> bytesDone;
    QStringList filesWritten;
};
