#include "jobs/JoinWorker.h"
#include "jobs/PieceNames.h"
#include "jobs/Progress.h"
#include "jobs/RecordingView.h"
#include "jobs/SplitWorker.h"
#include "support/ChildProcess.h"
#include "support/TestFiles.h"

#include <QProcess>
#include <QSemaphore>
#include <QtTest>
#include <csignal>
#include <cstdlib>
#include <functional>

// A set that carries its checksum list: the split writes it as it goes, a line for each piece it
// finishes and the whole file's line last, and the join trusts only a finished list, checking
// each piece and the joined file against it before the joined file takes its name.

namespace {

JobControl splitJob;
JobControl joinJob;

constexpr qint64 Chunk = 100000;
const QByteArray Bytes = TestFiles::Pattern(3 * Chunk, 3);
// An earlier split of another file of the same name, into pieces of EarlierChunk.
constexpr qint64 EarlierChunk = 70000;
const QByteArray EarlierBytes = TestFiles::Pattern(5 * EarlierChunk - 1000, 8);

QString Piece(const QString& folder, qint64 k) {
    return QFile::decodeName(PieceFileName(QFile::encodeName(folder), "big.bin", k));
}
QString List(const QString& folder) {
    return folder + "big.bin.md5";
}
QByteArray Md5Hex(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
}
// md5sum's line for `bytes` named `name`.
QByteArray Line(const QByteArray& bytes, const QByteArray& name) {
    return Md5Hex(bytes) + "  " + name + '\n';
}
// The lines of the first `pieces` pieces of `bytes` in `chunk`s, and the whole file's when asked.
QByteArray Lines(const QByteArray& bytes, qint64 chunk, qint64 pieces, bool whole) {
    QByteArray lines;
    for (qint64 k = 1; k <= pieces; ++k)
        lines += Line(bytes.mid((k - 1) * chunk, chunk), "big.bin.00" + QByteArray::number(k));
    return whole ? lines + Line(bytes, "big.bin") : lines;
}

// Every file of the folder and its bytes.
QMap<QString, QByteArray> Contents(const QString& folder) {
    QMap<QString, QByteArray> contents;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        contents[entry.fileName()] = TestFiles::Read(entry.filePath());
    return contents;
}
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// How a row stops a split: as the list is created, once more than `atBytes` are copied, or once
// `atPercent` is reached as a piece is complete; by a cancel, or by a KILL of the process that
// runs it.
struct Stop {
    enum class How { Cancel, Kill };
    How how = How::Cancel;
    bool atList = false;
    qint64 atBytes = -1;
    int atPercent = -1;
};

class StoppingView : public RecordingView {
public:
    explicit StoppingView(Stop stop, QString folder)
        : stop(std::move(stop))
        , folder(std::move(folder)) {}

    void ShowCreatingFile(const QByteArray& path) override {
        RecordingView::ShowCreatingFile(path);
        if (stop.atList && QFile::decodeName(path) == List(folder))
            Act();
    }
    void ShowBytes(const JobProgress& progress) override {
        RecordingView::ShowBytes(progress);
        if (stop.atBytes >= 0 && progress.done > stop.atBytes)
            Act();
    }
    void ShowProgress(const JobProgress& progress) override {
        RecordingView::ShowProgress(progress);
        if (stop.atPercent >= 0 && progress.percent >= stop.atPercent)
            Act();
    }

private:
    void Act() {
        if (stop.how == Stop::How::Kill)
            std::raise(SIGKILL);
        splitJob.cancel = true;
    }
    Stop stop;
    QString folder;
};

void SplitInto(const QString& folder, bool writeList, RecordingView& view,
               CopyMethod method = CopyMethod::Blocks, qint64 chunk = Chunk) {
    splitJob.cancel = false;
    SplitWorker({QFile::encodeName(folder + "big.bin"), QFile::encodeName(folder), chunk, method,
                 writeList},
                splitJob, view);
}

QString JoinInto(const QString& folder, const QString& into,
                 CopyMethod method = CopyMethod::Blocks) {
    RecordingView view;
    joinJob.cancel = false;
    JoinWorker({QFile::encodeName(Piece(folder, 1)), QFile::encodeName(into), method}, joinJob,
               view);
    return view.Outcomes().join(" | ");
}

// The child process of the killed rows: splits as SplitInto does, and is killed as `stop` says.
int SplitAndDie(const QString& folder, bool writeList, const Stop& stop) {
    SetProgressIntervalForTesting(0);
    StoppingView view(stop, folder);
    SplitInto(folder, writeList, view);
    return 3; // the KILL never came
}

using Change = std::function<void(const QString& folder)>;

} // namespace
Q_DECLARE_METATYPE(CopyMethod)
Q_DECLARE_METATYPE(Stop)
Q_DECLARE_METATYPE(Change)

class TestSetChecksum : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    int runs = 0;

    QString NewFolder() {
        const QString folder = dir.path() + "/run" + QString::number(++runs) + "/";
        if (!QDir().mkpath(folder + "into"))
            qFatal("cannot create %s", qPrintable(folder));
        return folder;
    }
    // A folder where Bytes were split as big.bin with their list, which holds them as big.bin.
    QString SplitSet(CopyMethod method = CopyMethod::Blocks) {
        const QString folder = NewFolder();
        TestFiles::Write(folder + "big.bin", Bytes);
        RecordingView view;
        SplitInto(folder, true, view, method);
        if (view.Outcomes() != QStringList{"done"})
            qWarning() << view.Outcomes();
        return folder;
    }

private slots:
    void initTestCase() { SetProgressIntervalForTesting(0); }

    // md5sum writes the same lines for the pieces and the file, and checks the set with them:
    // the pieces beside the list, and the joined file beside them once it is there.
    void splitWritesWhatMd5sumChecks_data() {
        QTest::addColumn<CopyMethod>("method");
        QTest::newRow("blocks") << CopyMethod::Blocks;
        QTest::newRow("in the kernel") << CopyMethod::Kernel;
    }
    void splitWritesWhatMd5sumChecks() {
        QFETCH(CopyMethod, method);
        const QString folder = SplitSet(method);
        const ChildProcess::Result sum = ChildProcess::Run(
            "md5sum", {"big.bin.001", "big.bin.002", "big.bin.003", "big.bin"}, folder);
        QCOMPARE(TestFiles::Read(List(folder)), sum.out);
        QCOMPARE(sum.out, Lines(Bytes, Chunk, 3, true));
        QVERIFY(QFile::rename(folder + "big.bin", folder + "original"));
        const ChildProcess::Result pieces =
            ChildProcess::Run("md5sum", {"-c", "--ignore-missing", "big.bin.md5"}, folder);
        QCOMPARE(pieces.out, QByteArray("big.bin.001: OK\nbig.bin.002: OK\nbig.bin.003: OK\n"));
        QCOMPARE(pieces.status, 0);

        QCOMPARE(JoinInto(folder, folder, method), "done, matches " + List(folder));
        const ChildProcess::Result all = ChildProcess::Run("md5sum", {"-c", "big.bin.md5"}, folder);
        QCOMPARE(all.out, QByteArray("big.bin.001: OK\nbig.bin.002: OK\nbig.bin.003: OK\n"
                                     "big.bin: OK\n"));
        QCOMPARE(all.status, 0);
    }

    // The list is there before the first piece, and has a line for each piece that is complete
    // before the next one is begun; the whole file's line comes last. A split that keeps no list
    // writes it all the same, without lines, and removes it once it has finished.
    void listGrowsAsThePiecesAreFinished_data() {
        QTest::addColumn<bool>("writeList");
        QTest::newRow("a list kept") << true;
        QTest::newRow("no list kept") << false;
    }
    void listGrowsAsThePiecesAreFinished() {
        QFETCH(bool, writeList);
        const QString folder = NewFolder();
        TestFiles::Write(folder + "big.bin", Bytes);
        TestFiles::Write(List(folder), "an earlier set's list\n");
        QByteArrayList seen; // the list at the start of each piece
        class Watcher : public RecordingView {
        public:
            std::function<void(const QByteArray&)> onFile;
            void ShowCreatingFile(const QByteArray& path) override { onFile(path); }
        } view;
        view.onFile = [&](const QByteArray& path) {
            if (path.endsWith(".md5"))
                QVERIFY(!QFile::exists(Piece(folder, 1)));
            else
                seen << TestFiles::Read(List(folder));
        };

        SplitInto(folder, writeList, view);

        QCOMPARE(view.Outcomes(), QStringList{"done"});
        QCOMPARE(seen, (QByteArrayList{"", writeList ? Lines(Bytes, Chunk, 1, false) : "",
                                       writeList ? Lines(Bytes, Chunk, 2, false) : ""}));
        QCOMPARE(QFile::exists(List(folder)), writeList);
        if (writeList)
            QCOMPARE(TestFiles::Read(List(folder)), Lines(Bytes, Chunk, 3, true));
    }

    // A split stopped in any way over an earlier set leaves a list that says so, and the join of
    // what it left is refused, naming the list, with nothing written.
    void stoppedSplitIsNeverJoined_data() {
        QTest::addColumn<Stop>("stop");
        QTest::addColumn<bool>("writeList");
        QTest::addColumn<int>("whole");     // new pieces written whole
        QTest::addColumn<bool>("cut");      // whether the next one was cut short
        QTest::addColumn<QString>("split"); // the outcome; empty: killed. <k>: piece k
        QTest::addColumn<QString>("join");  // <list>: the list, <k>: piece k
        const QString empty =
            "failed <list>: it is empty, as a split that did not finish leaves it";
        const QString unfinished = "failed <list>: the split that wrote it did not finish: it "
                                   "lists the pieces up to big.bin.00%1, but not the whole file";
        const Stop::How cancel = Stop::How::Cancel;
        const Stop::How kill = Stop::How::Kill;
        // After the second piece of three.
        const int twoThirds = 67;
        QTest::newRow("cancelled before its first piece")
            << Stop{cancel, true} << true << 0 << false << "cancelled" << empty;
        QTest::newRow("cancelled inside a piece")
            << Stop{cancel, false, Chunk + Chunk / 2} << true << 1 << true
            << "cancelled, cut short <2>, unlisted <3> to <5>" << unfinished.arg(1);
        QTest::newRow("cancelled between two pieces")
            << Stop{cancel, false, -1, twoThirds} << true << 2 << false
            << "cancelled, unlisted <3> to <5>" << unfinished.arg(2);
        QTest::newRow("cancelled inside a piece, keeping no list")
            << Stop{cancel, false, Chunk + Chunk / 2} << false << 1 << true
            << "cancelled, cut short <2>, unlisted <3> to <5>" << empty;
        QTest::newRow("killed inside a piece")
            << Stop{kill, false, Chunk + Chunk / 2} << true << 1 << true << "" << unfinished.arg(1);
        QTest::newRow("killed between two pieces")
            << Stop{kill, false, -1, twoThirds} << true << 2 << false << "" << unfinished.arg(2);
        QTest::newRow("killed, keeping no list")
            << Stop{kill, false, 2 * Chunk + Chunk / 2} << false << 2 << true << "" << empty;
    }
    void stoppedSplitIsNeverJoined() {
        QFETCH(Stop, stop);
        QFETCH(bool, writeList);
        QFETCH(int, whole);
        QFETCH(bool, cut);
        QFETCH(QString, split);
        QFETCH(QString, join);
        const QString folder = NewFolder();
        TestFiles::Write(folder + "big.bin", EarlierBytes);
        RecordingView earlier;
        SplitInto(folder, true, earlier, CopyMethod::Blocks, EarlierChunk);
        QCOMPARE(earlier.Outcomes(), QStringList{"done"});
        TestFiles::Write(folder + "big.bin", Bytes);
        const auto paths = [&folder](QString text) {
            for (int k = 1; k <= 5; ++k)
                text.replace(QString("<%1>").arg(k), Piece(folder, k));
            return text.replace("<list>", List(folder));
        };

        if (stop.how == Stop::How::Kill) {
            // The test program itself, run as the child that splits and is killed.
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {"--split-and-die", folder, writeList ? "list" : "no list",
                         QString::number(stop.atBytes), QString::number(stop.atPercent)});
            QVERIFY(child.waitForFinished(60000));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        } else {
            StoppingView view(stop, folder);
            SplitInto(folder, writeList, view);
            QCOMPARE(view.Outcomes(), QStringList{paths(split)});
        }

        // Whole new pieces, the one cut short holding the start of its bytes, the earlier
        // split's pieces after them as they were, and a list of the pieces written whole.
        const QMap<QString, QByteArray> afterSplit = Contents(folder);
        QCOMPARE(afterSplit["big.bin.md5"], writeList ? Lines(Bytes, Chunk, whole, false) : "");
        for (int k = 1; k <= 5; ++k) {
            const QByteArray bytes = afterSplit[QFileInfo(Piece(folder, k)).fileName()];
            if (k <= whole)
                QCOMPARE(bytes, Bytes.mid((k - 1) * Chunk, Chunk));
            else if (k == whole + 1 && cut)
                QCOMPARE(bytes, Bytes.mid((k - 1) * Chunk, bytes.size()));
            else
                QCOMPARE(bytes, EarlierBytes.mid((k - 1) * EarlierChunk, EarlierChunk));
        }

        QCOMPARE(JoinInto(folder, folder + "into/"), paths(join));
        QCOMPARE(Entries(folder + "into/"), QStringList());
        QCOMPARE(Contents(folder), afterSplit);
    }

    // A cancel that comes once the kernel has copied all of a piece, while its digest still reads
    // it, ends that digest part way: the piece is whole, but the list must give no MD5 of the
    // part read, which md5sum would call FAILED.
    void cancelWhileAPieceIsDigestedListsNoWrongDigest() {
        constexpr qint64 piece = 48 * 1024 * 1024;
        const QString folder = NewFolder();
        const QByteArray bytes = TestFiles::Pattern(2 * piece, 5);
        TestFiles::Write(folder + "big.bin", bytes);
        StoppingView view(Stop{Stop::How::Cancel, false, piece - 1}, folder);
        SplitInto(folder, true, view, CopyMethod::Kernel, piece);

        QCOMPARE(view.Outcomes(), QStringList{"cancelled"});
        QCOMPARE(TestFiles::Read(Piece(folder, 1)), bytes.left(piece));
        const QByteArray list = TestFiles::Read(List(folder));
        QVERIFY2(list.isEmpty() || list == Line(bytes.left(piece), "big.bin.001"), list);
    }

    // The split holds its list until it has finished: a join meanwhile is refused and writes
    // nothing, and one afterwards joins the finished set.
    void joinDuringARunningSplitIsRefused() {
        const QString folder = NewFolder();
        TestFiles::Write(folder + "big.bin", Bytes);
        QSemaphore atSecondPiece;
        QSemaphore goOn;
        class Pausing : public RecordingView {
        public:
            std::function<void(const QByteArray&)> onFile;
            void ShowCreatingFile(const QByteArray& path) override { onFile(path); }
        } view;
        view.onFile = [&](const QByteArray& path) {
            if (path.endsWith(".002")) {
                atSecondPiece.release();
                goOn.acquire();
            }
        };
        splitJob.cancel = false;
        QVERIFY(StartSplitWorker({QFile::encodeName(folder + "big.bin"), QFile::encodeName(folder),
                                  Chunk, CopyMethod::Blocks, true},
                                 splitJob, view));
        QVERIFY(atSecondPiece.tryAcquire(1, 60000));

        const QString during = JoinInto(folder, folder + "into/");
        goOn.release();
        QCOMPARE(during, "failed open " + List(folder) + ": in use by another program");
        QCOMPARE(Entries(folder + "into/"), QStringList());
        QTRY_VERIFY_WITH_TIMEOUT(!splitJob.running, 60000);
        QCOMPARE(view.Outcomes(), QStringList{"done"});

        QCOMPARE(JoinInto(folder, folder + "into/"), "done, matches " + List(folder));
        QCOMPARE(TestFiles::Read(folder + "into/big.bin"), Bytes);
    }

    // The list read as 'md5sum -c' reads it; a list that cannot be trusted, a piece that
    // differs from its line and a set other than the one listed are refused. A refused join
    // leaves nothing under the joined name, and a file that was there as it was.
    void joinChecksTheSetAgainstItsList_data() {
        QTest::addColumn<CopyMethod>("method");
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("existing"); // an earlier file of the joined name at the destination
        // <list>, <k>: the list and piece k; <x>: the joined file; <found k>, <wanted k>: the
        // digests of piece k as it is and as the list gives it (k = 0: the whole file)
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("joined"); // whether the joined file holds the set
        const auto edit = [](std::function<QByteArray(QByteArray)> how) {
            return Change([how](const QString& folder) {
                TestFiles::Write(List(folder), how(TestFiles::Read(List(folder))));
            });
        };
        const auto write = [&edit](const QByteArray& list) {
            return edit([list](QByteArray) { return list; });
        };
        const QByteArray pieceLines = Lines(Bytes, Chunk, 3, false);
        const QByteArray wholeLine = Line(Bytes, "big.bin");
        const Change alterPiece2 = [](const QString& folder) {
            QFile piece(Piece(folder, 2));
            QVERIFY(piece.open(QIODevice::ReadWrite));
            piece.seek(777);
            QVERIFY(piece.write("\x01", 1) == 1);
        };
        const QString matches = "done, matches <list>";
        const QString piece2Differs = "failed <2>: it does not match big.bin.md5: its MD5 is "
                                      "<found 2>, while big.bin.md5 gives <wanted 2>";
        const CopyMethod blocks = CopyMethod::Blocks;

        QTest::newRow("as the split wrote it") << blocks << Change() << false << matches << true;
        QTest::newRow("in the kernel") << CopyMethod::Kernel << Change() << true << matches << true;
        QTest::newRow("a blank line first")
            << blocks << edit([](QByteArray list) { return "\n" + list; }) << false << matches
            << true;
        QTest::newRow("blank lines added")
            << blocks << edit([](QByteArray list) { return list + " \n\n"; }) << false << matches
            << true;
        QTest::newRow("the whole file's line twice")
            << blocks << write(pieceLines + wholeLine + wholeLine) << false << matches << true;
        QTest::newRow("CRLF") << blocks
                              << edit([](QByteArray list) { return list.replace("\n", "\r\n"); })
                              << false << matches << true;
        QTest::newRow("both line forms, upper-case digits") << blocks << edit([](QByteArray list) {
            QByteArray upper = list.left(32).toUpper() + list.mid(32);
            return upper.replace("  big.bin.002", " *big.bin.002");
        }) << false << matches << true;
        QTest::newRow("only the whole file's line")
            << blocks << write(wholeLine) << true << matches << true;
        QTest::newRow("no whole-file line")
            << blocks << write(pieceLines) << true
            << "failed <list>: the split that wrote it did not finish: it lists the pieces up to "
               "big.bin.003, but not the whole file"
            << false;
        QTest::newRow("a line for another file only")
            << blocks << write(Line("other", "other.bin")) << false
            << "done, unchecked failed <list>: it lists other.bin, not the joined file" << true;
        QTest::newRow("an empty list")
            << blocks << write("") << true
            << "failed <list>: it is empty, as a split that did not finish leaves it" << false;
        QTest::newRow("no line of md5sum's format")
            << blocks << write("big.bin: OK\n") << false
            << "failed <list>: no checksum line in md5sum's format" << false;
        QTest::newRow("a folder at the list's name") << blocks << Change([](const QString& folder) {
            QVERIFY(QFile::remove(List(folder)));
            QVERIFY(QDir().mkdir(List(folder)));
        }) << false << "failed open <list>: Is a directory"
                                                     << false;
        QTest::newRow("one piece altered")
            << blocks << alterPiece2 << false << piece2Differs + ", nothing left <x>" << false;
        QTest::newRow("one piece altered, in the kernel, over an earlier file")
            << CopyMethod::Kernel << alterPiece2 << true << piece2Differs + ", <x> kept" << false;
        QTest::newRow("two lines for a piece, one of them wrong")
            << blocks << write(pieceLines + Line("other", "big.bin.002") + wholeLine) << false
            << "failed <2>: it does not match big.bin.md5: its MD5 is <found 2>, while "
               "big.bin.md5 gives " +
                   QString(Md5Hex("other")) + ", nothing left <x>"
            << false;
        QTest::newRow("the whole file's line altered")
            << blocks << write(pieceLines + Line("other", "big.bin")) << true
            << "failed <x>: it does not match big.bin.md5: its MD5 is <found 0>, while "
               "big.bin.md5 gives " +
                   QString(Md5Hex("other")) + ", <x> kept"
            << false;
        QTest::newRow("a piece beyond the listed ones")
            << blocks << Change([](const QString& folder) {
                   TestFiles::Write(Piece(folder, 4), "left from an earlier split");
               })
            << false
            << "failed <4>: big.bin.md5 does not list it; it is not a piece of the split that "
               "wrote big.bin.md5"
            << false;
        QTest::newRow("a listed piece missing")
            << blocks << Change([](const QString& folder) { QFile::remove(Piece(folder, 3)); })
            << false << "failed <3>: big.bin.md5 lists it, but there is no such file" << false;
    }
    void joinChecksTheSetAgainstItsList() {
        QFETCH(CopyMethod, method);
        QFETCH(Change, change);
        QFETCH(bool, existing);
        QFETCH(QString, outcome);
        QFETCH(bool, joined);
        const QString folder = SplitSet();
        QVERIFY(QFile::remove(folder + "big.bin"));
        if (change)
            change(folder);
        if (QTest::currentTestFailed())
            return;
        const QString into = folder + "into/";
        const QByteArray old = "the file that was there";
        if (existing)
            TestFiles::Write(into + "big.bin", old);
        const QMap<QString, QByteArray> before = Contents(folder);

        const QString result = JoinInto(folder, into, method);

        QByteArray set;
        for (qint64 k = 1; k <= 3; ++k)
            set += before.value(QFileInfo(Piece(folder, k)).fileName());
        outcome.replace("<list>", List(folder)).replace("<x>", into + "big.bin");
        outcome.replace("<found 0>", Md5Hex(set));
        for (qint64 k = 1; k <= 4; ++k) {
            const QString name = QFileInfo(Piece(folder, k)).fileName();
            outcome.replace(QString("<found %1>").arg(k), Md5Hex(before.value(name)))
                .replace(QString("<wanted %1>").arg(k), Md5Hex(Bytes.mid((k - 1) * Chunk, Chunk)))
                .replace(QString("<%1>").arg(k), Piece(folder, k));
        }
        QCOMPARE(result, outcome);
        QCOMPARE(Contents(folder), before);
        QCOMPARE(Entries(into), joined || existing ? QStringList{"big.bin"} : QStringList());
        if (joined)
            QCOMPARE(TestFiles::Read(into + "big.bin"), Bytes);
        else if (existing)
            QCOMPARE(TestFiles::Read(into + "big.bin"), old);
    }

    // A split that keeps no list leaves none beside its set, not even the earlier set's.
    void splitKeepingNoListRemovesTheEarlierOne() {
        const QString folder = SplitSet();
        RecordingView view;
        SplitInto(folder, false, view);
        QCOMPARE(view.Outcomes(), QStringList{"done"});
        QCOMPARE(Entries(folder),
                 (QStringList{"big.bin", "big.bin.001", "big.bin.002", "big.bin.003", "into"}));
    }
};

int main(int argc, char* argv[]) {
    if (argc == 6 && qstrcmp(argv[1], "--split-and-die") == 0)
        return SplitAndDie(QFile::decodeName(argv[2]), qstrcmp(argv[3], "list") == 0,
                           {Stop::How::Kill, false, std::atoll(argv[4]), std::atoi(argv[5])});
    QCoreApplication app(argc, argv);
    TestSetChecksum test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SetChecksum.moc"
