#include "jobs/JobThread.h"
#include "jobs/JoinWorker.h"
#include "jobs/PieceNames.h"
#include "jobs/Progress.h"
#include "jobs/RecordingView.h"
#include "jobs/SplitWorker.h"
#include "support/TestFiles.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>

namespace {

// Runs a split or a join the same way, over the same bytes: the split reads them from one file,
// set.bin, and writes pieces of `chunk` bytes; the join reads them from such pieces and writes
// set.bin. Either job writes into `out`.
class JobRun {
    QTemporaryDir dir;
    const bool split;
    const QString input = dir.path() + "/in/";

public:
    explicit JobRun(const QString& kind)
        : split(kind == "split") {
        if (!QDir().mkpath(input) || !QDir().mkpath(out))
            qFatal("cannot create the folders in %s", qPrintable(dir.path()));
    }

    const QString out = dir.path() + "/out/";
    JobControl control; // as the window has one for each kind of job

    // Lays out `bytes` as the job's input: the split's file, or the join's pieces.
    void Lay(const QByteArray& bytes, qint64 chunk) {
        if (split)
            TestFiles::Write(input + "set.bin", bytes);
        else
            for (qint64 n = 1; (n - 1) * chunk < bytes.size(); ++n)
                TestFiles::Write(Piece(input, n), bytes.mid((n - 1) * chunk, chunk));
    }
    void Run(RecordingView& view, qint64 chunk) {
        control.cancel = false;
        if (split)
            SplitWorker(TSplitJob{QFile::encodeName(input + "set.bin"), QFile::encodeName(out),
                                  chunk, CopyMethod::Blocks},
                        control, view);
        else
            JoinWorker(TJoinJob{QFile::encodeName(Piece(input, 1)), QFile::encodeName(out),
                                CopyMethod::Blocks},
                       control, view);
    }
    // Starts the job on a thread, as the window does.
    bool Start(RecordingView& view, qint64 chunk) {
        control.cancel = false;
        if (split)
            return StartSplitWorker(
                TSplitJob{QFile::encodeName(input + "set.bin"), QFile::encodeName(out), chunk},
                control, view);
        return StartJoinWorker(TJoinJob{QFile::encodeName(Piece(input, 1)), QFile::encodeName(out)},
                               control, view);
    }

    // The n-th file that the job writes: the split's piece n, the join's one file for n = 1.
    QString Output(qint64 n) const { return split ? Piece(out, n) : out + "set.bin"; }
    // All the job wrote, in order.
    QByteArray Written() const {
        QByteArray all;
        for (qint64 n = 1; QFile::exists(Output(n)) && (split || n == 1); ++n)
            all += TestFiles::Read(Output(n));
        return all;
    }

private:
    static QString Piece(const QString& folder, qint64 n) {
        return QFile::decodeName(PieceFileName(QFile::encodeName(folder), "set.bin", n));
    }
};

// Whether `text` is `pattern`, where each * in the pattern stands for any text.
bool Matches(const QString& text, const QString& pattern) {
    QStringList parts = pattern.split('*');
    for (QString& part : parts)
        part = QRegularExpression::escape(part);
    return QRegularExpression(QRegularExpression::anchoredPattern(parts.join(".*")))
        .match(text)
        .hasMatch();
}

void AddKinds() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("size");  // of the bytes to split, or of the set to join
    QTest::addColumn<qint64>("chunk"); // the pieces' size
}

} // namespace

// What a split and a join share: the thread they run on, the copy, its progress and its cancel,
// and what a write that fails leaves behind.
class TestJobs : public QObject {
    Q_OBJECT

private slots:
    void threadThatCannotStartReportsTheError_data() {
        AddKinds();
        QTest::newRow("split") << "split" << 100LL << 10LL;
        QTest::newRow("join") << "join" << 300LL << 100LL;
    }
    void threadThatCannotStartReportsTheError() {
        QFETCH(QString, kind);
        QFETCH(qint64, size);
        QFETCH(qint64, chunk);
        JobRun job(kind);
        job.Lay(TestFiles::Pattern(size), chunk);
        SetThreadStarter([](std::function<void()>&) { return EAGAIN; });
        RecordingView view;
        const bool started = job.Start(view, chunk);
        SetThreadStarter({});

        QVERIFY(!started);
        QVERIFY(!job.control.running);
        QCOMPARE(
            view.Effects(),
            QStringList{"failed cannot start a worker thread: Resource temporarily unavailable"});
        QVERIFY(!QFile::exists(job.Output(1)));
    }

    // Within a piece the bytes done are reported as blocks are copied, not only when it ends.
    void reportsBytesAsTheyAreCopied_data() {
        AddKinds();
        QTest::addColumn<QList<qint64>>("bytesDone");
        QTest::addColumn<QStringList>("written"); // the files written, in the output folder
        QTest::newRow("split") << "split" << 50000LL << 20000LL
                               << QList<qint64>{4096,  8192,  12288, 16384, 20000, 24096, 28192,
                                                32288, 36384, 40000, 44096, 48192, 50000}
                               << QStringList{"set.bin.md5", "set.bin.001", "set.bin.002",
                                              "set.bin.003"};
        QTest::newRow("join") << "join" << 20005LL << 10000LL
                              << QList<qint64>{4096, 8192, 10000, 14096, 18192, 20000, 20005}
                              << QStringList{"set.bin"};
    }
    void reportsBytesAsTheyAreCopied() {
        QFETCH(QString, kind);
        QFETCH(qint64, size);
        QFETCH(qint64, chunk);
        QFETCH(QList<qint64>, bytesDone);
        QFETCH(QStringList, written);
        JobRun job(kind);
        job.Lay(TestFiles::Pattern(size), chunk);
        SetProgressIntervalForTesting(0);
        const auto restore = qScopeGuard([] { SetProgressIntervalForTesting(100'000'000); });

        RecordingView view;
        job.Run(view, chunk);

        QCOMPARE(view.Outcomes(), QStringList{"done"});
        QCOMPARE(view.BytesDone(), bytesDone);
        for (QString& name : written)
            name.prepend(job.out);
        QCOMPARE(view.FilesWritten(), written);
    }

    // The bar's figure: the share done, rounded to the nearest, halves to the even one.
    void progressRoundsHalfToEven_data() {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("percent");
        QTest::newRow("12.5 down") << 1LL << 8LL << 12;
        QTest::newRow("37.5 up") << 3LL << 8LL << 38;
        QTest::newRow("62.5 down") << 5LL << 8LL << 62;
        QTest::newRow("complete") << 8LL << 8LL << 100;
        QTest::newRow("beyond 4 GiB") << (3LL << 31) << (1LL << 33) << 75;
    }
    void progressRoundsHalfToEven() {
        QFETCH(qint64, done);
        QFETCH(qint64, total);
        QFETCH(int, percent);
        QCOMPARE(ProgressPercent(done, total), percent);
    }

    // A cancel at a quarter keeps what was copied before it, a start of the input, and no more.
    void cancelKeepsAPrefixAndResetsProgress_data() {
        AddKinds();
        QTest::addColumn<qint64>("kept"); // the bytes kept, where the job's steps fix them; -1: not
        QTest::addColumn<QString>("outcome"); // <out>: the output folder
        // The split looks at the cancel during its copy; the join before each piece, and says
        // what its joined file holds.
        QTest::newRow("split") << "split" << 64LL * 1024 << 1024LL << -1LL << "cancelled";
        QTest::newRow("join") << "join" << 40000LL << 5000LL << 10000LL
                              << "cancelled, <out>set.bin holds 10000 of 40000";
    }
    void cancelKeepsAPrefixAndResetsProgress() {
        QFETCH(QString, kind);
        QFETCH(qint64, size);
        QFETCH(qint64, chunk);
        QFETCH(qint64, kept);
        QFETCH(QString, outcome);
        JobRun job(kind);
        const QByteArray bytes = TestFiles::Pattern(size);
        job.Lay(bytes, chunk);
        RecordingView view;
        view.onEffect = [&job](const QString& effect) {
            if (effect == "progress 25")
                job.control.cancel = true;
        };

        job.Run(view, chunk);

        const QByteArray written = job.Written();
        QVERIFY(written.size() >= size / 4 && written.size() < size);
        QCOMPARE(written, bytes.left(written.size()));
        if (kept >= 0)
            QCOMPARE(written.size(), kept);
        QCOMPARE(view.Outcomes(), QStringList{outcome.replace("<out>", job.out)});
        QCOMPARE(view.Effects().mid(view.Effects().size() - 2),
                 (QStringList{outcome, "progress 0"}));
        QVERIFY(!job.control.running);
    }

    // A write that fails names the file and the reason; the files written before it stay whole.
    void writeToAFullDeviceEndsInTheErrorMessage_data() {
        AddKinds();
        QTest::addColumn<int>("full"); // the output file linked to /dev/full
        QTest::newRow("split") << "split" << 40000LL << 10000LL << 2;
        QTest::newRow("join") << "join" << 3LL * 512 * 1024 << 512LL * 1024 << 1;
    }
    void writeToAFullDeviceEndsInTheErrorMessage() {
        QFETCH(QString, kind);
        QFETCH(qint64, size);
        QFETCH(qint64, chunk);
        QFETCH(int, full);
        JobRun job(kind);
        const QByteArray bytes = TestFiles::Pattern(size);
        job.Lay(bytes, chunk);
        QVERIFY(QFile::link("/dev/full", job.Output(full)));

        RecordingView view;
        job.Run(view, chunk);

        // A split also names the piece that it could not finish.
        const QString cutShort = kind == "split" ? ", cut short " + job.Output(full) : "";
        QCOMPARE(view.Outcomes(), QStringList{"failed write " + job.Output(full) +
                                              ": No space left on device" + cutShort});
        QVERIFY(!job.control.running);
        for (int n = 1; n < full; ++n)
            QCOMPARE(TestFiles::Read(job.Output(n)), bytes.mid((n - 1) * chunk, chunk));
    }

    // On a filesystem that fills up, what was written is a start of the input, at least a piece.
    void fullDiskEndsInTheErrorMessage_data() {
        AddKinds();
        QTest::addColumn<QString>("outcome"); // <out>: the output folder, *: any text
        QTest::newRow("split") << "split" << 3LL * 1024 * 1024 << 512LL * 1024
                               << "failed write <out>set.bin.00*: No space left on device, "
                                  "cut short <out>set.bin.00*";
        QTest::newRow("join") << "join" << 3LL * 512 * 1024 << 512LL * 1024
                              << "failed write <out>set.bin: No space left on device, "
                                 "<out>set.bin holds * of 1572864";
    }
    void fullDiskEndsInTheErrorMessage() {
        QFETCH(QString, kind);
        QFETCH(qint64, size);
        QFETCH(qint64, chunk);
        QFETCH(QString, outcome);
        JobRun job(kind);
        TestFiles::Tmpfs tmpfs(job.out, 1024 * 1024);
        if (!tmpfs.IsMounted())
            QSKIP(qPrintable(tmpfs.Why()));
        const QByteArray bytes = TestFiles::Pattern(size);
        job.Lay(bytes, chunk);

        RecordingView view;
        job.Run(view, chunk);

        QCOMPARE(view.Outcomes().size(), 1);
        QVERIFY2(Matches(view.Outcomes()[0], outcome.replace("<out>", job.out)),
                 qPrintable(view.Outcomes()[0]));
        const QByteArray written = job.Written();
        QVERIFY(written.size() >= chunk);
        QCOMPARE(written, bytes.left(written.size()));
        // The join says how much its incomplete file holds.
        if (kind == "join")
            QVERIFY(view.Outcomes()[0].endsWith(
                QString(" holds %1 of %2").arg(written.size()).arg(size)));
    }
};

QTEST_GUILESS_MAIN(TestJobs)
#include "tst_Jobs.moc"
