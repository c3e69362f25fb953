#include "base/CheckedFile.h"
#include "jobs/JoinWorker.h"
#include "jobs/PieceNames.h"
#include "jobs/RecordingView.h"
#include "jobs/SplitWorker.h"
#include "jobs/UnstoppableWork.h"
#include "support/ChildProcess.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <csignal>
#include <random>

namespace {

// One file, re-split again and again into the same folder.
constexpr qint64 SourceSize = 240'000;
constexpr quint32 Seed = 37;
constexpr int Cases = 48;

// How a split ends: whole, or stopped by the window's Cancel or by a signal to the terminal.
enum class Stop { None, Cancel, Int, Term, Kill };

// The split of the copy calls below: where it stops, and how.
JobControl splitJob;
qint64 stopAt = -1; // bytes copied into pieces before the stop; -1: none
int stopSignal = 0; // 0: the job is cancelled as the window's Cancel does
qint64 copiedSoFar = 0;

// A page at a time, so that a stop comes at the byte it was asked for, give or take a page.
ssize_t CopyThenStop(int from, off_t* fromPosition, int to, off_t* toPosition, size_t count,
                     unsigned flags) {
    if (stopAt >= 0 && copiedSoFar >= stopAt) {
        stopAt = -1;
        if (stopSignal != 0)
            std::raise(stopSignal);
        else
            splitJob.cancel = true;
    }
    const ssize_t moved =
        ::copy_file_range(from, fromPosition, to, toPosition, std::min<size_t>(count, 4096), flags);
    if (moved > 0)
        copiedSoFar += moved;
    return moved;
}

// As the terminal takes INT and TERM: a cancel of the job.
void CancelSplit(int) {
    splitJob.cancel = true;
}

// Splits `source` into `folder`, stopped after `at` bytes by `signal` (0: none), with the
// terminal's settings; in a child process of its own, which a KILL ends there and then.
int SplitInChild(const QByteArray& source, const QByteArray& folder, qint64 pieceSize, qint64 at,
                 int signal) {
    HandleEndingSignals(CancelSplit);
    stopAt = at;
    stopSignal = signal;
    SetCopyCallForTesting(CopyThenStop);
    RecordingView view;
    SplitWorker({source, folder, pieceSize, CopyMethod::Kernel, true}, splitJob, view);
    return 0;
}

QString Name(Stop stop) {
    switch (stop) {
    case Stop::None:
        return "whole";
    case Stop::Cancel:
        return "Cancel";
    case Stop::Int:
        return "INT";
    case Stop::Term:
        return "TERM";
    case Stop::Kill:
        return "KILL";
    }
    return {};
}

int SignalOf(Stop stop) {
    return stop == Stop::Int ? SIGINT : stop == Stop::Term ? SIGTERM : SIGKILL;
}

} // namespace

Q_DECLARE_METATYPE(Stop)

// Seeded random re-splits of one file into the same folder, whole and stopped, each set then
// joined with the default settings: a join says success only over the file itself, and every
// clean set joins.
class TestReSplits : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString pieces;
    QString joined;
    QByteArray source;
    int joinedWhole = 0;
    int refused = 0;

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        pieces = dir.filePath("pieces/");
        joined = dir.filePath("out/");
        QVERIFY(QDir().mkpath(pieces) && QDir().mkpath(joined));
        source = TestFiles::Pattern(SourceSize, 5);
        TestFiles::Write(pieces + "f.bin", source);
    }

    // Both kinds of set turned up: the check saw a join refused and a set joined.
    void cleanupTestCase() {
        qInfo("%d joins refused, %d sets joined exactly", refused, joinedWhole);
        QVERIFY2(refused > 0 && joinedWhole > 0,
                 qPrintable(QString("%1 refused, %2 joined").arg(refused).arg(joinedWhole)));
    }

    void noJoinSaysSuccessOverAWrongFile_data() {
        QTest::addColumn<qint64>("pieceSize");
        QTest::addColumn<Stop>("stop");
        QTest::addColumn<qint64>("at");    // bytes into the pieces
        QTest::addColumn<bool>("emptied"); // the earlier pieces and list removed first
        std::mt19937 random(Seed);
        std::uniform_int_distribution<qint64> sizes(5'000, 80'000);
        std::uniform_int_distribution<int> stops(0, 4);
        std::uniform_int_distribution<qint64> places(0, SourceSize - 1);
        std::bernoulli_distribution emptying(0.25);
        for (int i = 1; i <= Cases; ++i) {
            const qint64 pieceSize = sizes(random);
            const auto stop = Stop(stops(random));
            const qint64 at = places(random);
            const bool emptied = emptying(random);
            QTest::addRow("%d: pieces of %lld, %s at %lld%s", i, pieceSize, qPrintable(Name(stop)),
                          at, emptied ? ", into an emptied folder" : "")
                << pieceSize << stop << at << emptied;
        }
    }
    void noJoinSaysSuccessOverAWrongFile() {
        QFETCH(qint64, pieceSize);
        QFETCH(Stop, stop);
        QFETCH(qint64, at);
        QFETCH(bool, emptied);
        const QByteArray file = QFile::encodeName(pieces + "f.bin");
        if (emptied)
            for (const QString& earlier : QDir(pieces).entryList({"f.bin.*"}, QDir::Files))
                QVERIFY(QFile::remove(pieces + earlier));
        if (stop == Stop::None || stop == Stop::Cancel) {
            // The window's Cancel, in this process.
            splitJob.cancel = false;
            stopAt = stop == Stop::Cancel ? at : -1;
            stopSignal = 0;
            SetCopyCallForTesting(CopyThenStop);
            RecordingView view;
            SplitWorker({file, QFile::encodeName(pieces), pieceSize, CopyMethod::Kernel, true},
                        splitJob, view);
            SetCopyCallForTesting(nullptr);
            if (stop == Stop::None)
                QVERIFY2(view.Outcomes().value(0).startsWith("done"),
                         qPrintable(view.Outcomes().join(" | ")));
        } else {
            ChildProcess::Run(QCoreApplication::applicationFilePath(),
                              {"--split-stopped", pieces + "f.bin", pieces,
                               QString::number(pieceSize), QString::number(at),
                               QString::number(SignalOf(stop))});
        }
        QFile::remove(joined + "f.bin");

        JobControl control;
        RecordingView view;
        JoinWorker({file + ".001", QFile::encodeName(joined)}, control, view);

        const QString outcome = view.Outcomes().join(" | ");
        if (outcome.startsWith("done")) {
            QCOMPARE(TestFiles::Read(joined + "f.bin"), source);
            ++joinedWhole;
        } else {
            // Refused: nothing under the joined name.
            QVERIFY2(!QFile::exists(joined + "f.bin"), qPrintable(outcome));
            ++refused;
        }
        // A whole split that left no earlier pieces behind is a clean set, which joins.
        const std::vector<qint64> numbers =
            PieceSet::FromSource(QFile::encodeName(pieces), file).ExistingNumbers();
        const bool leftNothing = numbers.back() == (SourceSize - 1) / pieceSize + 1;
        if (stop == Stop::None && leftNothing)
            QVERIFY2(outcome.startsWith("done"), qPrintable(outcome));
    }
};

int main(int argc, char* argv[]) {
    if (argc == 7 && qstrcmp(argv[1], "--split-stopped") == 0)
        return SplitInChild(argv[2], argv[3], QByteArray(argv[4]).toLongLong(),
                            QByteArray(argv[5]).toLongLong(), QByteArray(argv[6]).toInt());
    QCoreApplication app(argc, argv);
    TestReSplits test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ReSplits.moc"
