#include "JobCommon.h"
#include "JoinWorker.h"
#include "LangKeys.h"
#include "LockedFile.h"
#include "PieceNames.h"
#include "RecordingView.h"
#include "SplitWorker.h"
#include "TestFiles.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QStorageInfo>
#include <QtTest>
#include <unistd.h>

namespace {
const QString Success = QString("info ") + LangKey::MSG_JOIN_SUCCESS.builtIn;
const QString Failure = QString("warning ") + LangKey::MSG_JOIN_ERROR.builtIn;
const QString IdleCaption = QString("caption ") + LangKey::CMD_JOIN.builtIn;
const QString Started = "progress 0";

void Join(RecordingView& view, const QString& piecePath, const QString& destFolder) {
    CancelJoin = false;
    JoinWorker(TJoinJob{piecePath, destFolder}, view);
}

QList<int> ShownProgress(const RecordingView& view) {
    QList<int> shown;
    for (const QString& effect : view.Effects())
        if (effect.startsWith("progress "))
            shown << effect.mid(9).toInt();
    return shown;
}

QByteArray Concat(const QList<QByteArray>& parts, qsizetype count) {
    QByteArray all;
    for (qsizetype i = 0; i < count; ++i)
        all += parts[i];
    return all;
}
} // namespace

class TestJoinWorker : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    int folders = 0;
    QString pieces; // holds the set
    QString dest;   // another folder

    QString NewFolder() {
        const QString path = dir.path() + "/folder" + QString::number(++folders) + "/";
        if (!QDir().mkpath(path))
            qFatal("cannot create %s", qPrintable(path));
        return path;
    }
    QString Piece(const QString& name, qint64 n) const { return PieceFileName(pieces, name, n); }
    // Writes name.001, name.002, … into `pieces`, one per size, each with bytes of its own;
    // a negative size leaves that number out. Returns every piece's bytes, empty for a gap.
    QList<QByteArray> WriteSet(const QString& name, const QList<qint64>& sizes) {
        QList<QByteArray> contents;
        for (qsizetype i = 0; i < sizes.size(); ++i) {
            const QByteArray bytes = TestFiles::Pattern(std::max<qint64>(sizes[i], 0), i + 7);
            if (sizes[i] >= 0)
                TestFiles::Write(Piece(name, i + 1), bytes);
            contents << bytes;
        }
        return contents;
    }

private slots:
    void init() {
        pieces = NewFolder();
        dest = NewFolder();
    }

    void trimsControlCharactersAndBlanks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("trimmed");
        QTest::newRow("blanks and controls at both ends")
            << QString(" \t\r\n/a b/\x01\x1f ") << QString("/a b/");
        QTest::newRow("inner blanks stay") << QString("/a \t b") << QString("/a \t b");
        QTest::newRow("nothing but blanks") << QString(" \x01 ") << QString();
        QTest::newRow("NUL") << QString(QChar(0)) + "x" << QString("x");
        QTest::newRow("above 32 stays") << QString("\x7f x\u00a0") << QString("\x7f x\u00a0");
        QTest::newRow("empty") << QString() << QString();
    }
    void trimsControlCharactersAndBlanks() {
        QFETCH(QString, text);
        QFETCH(QString, trimmed);
        QCOMPARE(TrimControlAndBlanks(text), trimmed);
    }

    void joinsTheSetThatTheNameLeadsTo_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("joined");
        QTest::addColumn<int>("first"); // the pieces of x joined, first to last; 0: none
        QTest::addColumn<int>("last");
        QTest::newRow("first piece") << "x.001"
                                     << "x" << 1 << 12;
        QTest::newRow("a later piece") << "x.005"
                                       << "x" << 1 << 12;
        QTest::newRow("piece ten") << "x.0010"
                                   << "x." << 11 << 12;
        QTest::newRow("outside the scheme") << "report.txt"
                                            << "report" << 0 << 0;
    }
    void joinsTheSetThatTheNameLeadsTo() {
        QFETCH(QString, chosen);
        QFETCH(QString, joined);
        QFETCH(int, first);
        QFETCH(int, last);
        const QList<QByteArray> set =
            WriteSet("x", {100, 4096, 4097, 1, 700, 800, 900, 1000, 1100, 1200, 1300, 1400});
        TestFiles::Write(pieces + "report.txt", "not a piece");
        // A longer file of the joined name is replaced, not overwritten in part.
        TestFiles::Write(pieces + joined, QByteArray(40000, 'o'));

        RecordingView view;
        Join(view, pieces + chosen, pieces);

        const QByteArray expected =
            first == 0 ? QByteArray() : Concat(set.mid(first - 1), last - first + 1);
        QCOMPARE(TestFiles::Read(pieces + joined), expected);
        QCOMPARE(view.Messages(), QStringList{Success});
        QCOMPARE(view.Effects().constFirst(), Started);
        QCOMPARE(view.LastProgress(), first == 0 ? 0 : 100);
        QCOMPARE(view.Effects().constLast(), IdleCaption);
        QVERIFY(!JoinRunning);
    }

    void endsWithoutAMessage_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("chosen piece gone") << "nopiece";
        QTest::newRow("joined path is the destination folder itself") << "fourchars";
        QTest::newRow("destination folder gone") << "nofolder";
        QTest::newRow("joined file held by another job") << "locked";
    }
    void endsWithoutAMessage() {
        QFETCH(QString, fault);
        WriteSet("x", {100, 200});
        QString chosen = Piece("x", 1);
        QString folder = dest;
        const QByteArray held = "held by another job";
        std::optional<LockedFile> holder;
        if (fault == "nopiece")
            chosen = pieces + "x.009";
        if (fault == "fourchars") {
            chosen = pieces + "a.bc";
            TestFiles::Write(chosen, "a");
        }
        if (fault == "nofolder")
            folder = dest + "missing/";
        if (fault == "locked") {
            TestFiles::Write(dest + "x", held);
            holder = LockedFile::OpenForReading(dest + "x");
        }

        RecordingView view;
        Join(view, chosen, folder);

        QCOMPARE(view.Effects(), (QStringList{Started, IdleCaption}));
        QCOMPARE(QDir(dest).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 fault == "locked" ? QStringList{"x"} : QStringList{});
        if (fault == "locked")
            QCOMPARE(TestFiles::Read(dest + "x"), held);
        QVERIFY(!JoinRunning);
    }

    void refusesToWriteOverAFileThatItReads_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("into");   // "own": the pieces' folder, "other": dest
        QTest::addColumn<QString>("link");   // how dest's joined name leads to a piece
        QTest::addColumn<QString>("linked"); // the piece it leads to
        QTest::newRow("three-character name into its own folder") << "abc"
                                                                  << "own"
                                                                  << ""
                                                                  << "";
        QTest::newRow("own folder spelled differently") << "abc"
                                                        << "own/."
                                                        << ""
                                                        << "";
        QTest::newRow("hard link to the chosen piece") << "y.001"
                                                       << "other"
                                                       << "hard"
                                                       << "y.001";
        QTest::newRow("hard link to a later piece") << "y.001"
                                                    << "other"
                                                    << "hard"
                                                    << "y.003";
        QTest::newRow("symbolic link to a piece") << "y.002"
                                                  << "other"
                                                  << "symbolic"
                                                  << "y.002";
        QTest::newRow("symbolic link to another piece of the set") << "y.003"
                                                                   << "other"
                                                                   << "symbolic"
                                                                   << "y.001";
    }
    void refusesToWriteOverAFileThatItReads() {
        QFETCH(QString, chosen);
        QFETCH(QString, into);
        QFETCH(QString, link);
        QFETCH(QString, linked);
        WriteSet("y", {300, 400, 500});
        TestFiles::Write(pieces + "abc", "three");
        const QStringList names = QDir(pieces).entryList(QDir::Files);
        QList<QByteArray> before;
        for (const QString& name : names)
            before << TestFiles::Read(pieces + name);
        const QString folder = into == "other" ? dest : pieces + (into == "own" ? "" : "./");
        if (link == "hard")
            QCOMPARE(::link(QFile::encodeName(pieces + linked), QFile::encodeName(dest + "y")), 0);
        if (link == "symbolic")
            QVERIFY(QFile::link(pieces + linked, dest + "y"));

        RecordingView view;
        Join(view, pieces + chosen, folder);

        QCOMPARE(view.Effects(), (QStringList{Started, Failure, IdleCaption}));
        QCOMPARE(QDir(pieces).entryList(QDir::Files), names);
        for (qsizetype i = 0; i < names.size(); ++i)
            QCOMPARE(TestFiles::Read(pieces + names[i]), before[i]);
    }

    void splitThenJoinGivesBackTheFile_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("chunk");
        QTest::newRow("two one-byte pieces") << 2LL << 1LL;
        QTest::newRow("one byte past a block") << 4097LL << 4096LL;
        QTest::newRow("whole blocks") << 12288LL << 4096LL;
        QTest::newRow("pieces of several blocks") << 50000LL << 20000LL;
        QTest::newRow("into two-digit numbers") << 1234LL << 100LL;
        QTest::newRow("more pieces than percent steps") << 3000LL << 10LL;
    }
    void splitThenJoinGivesBackTheFile() {
        QFETCH(qint64, size);
        QFETCH(qint64, chunk);
        const QString source = dir.filePath("source.bin");
        const QByteArray bytes = TestFiles::Pattern(size, 3);
        TestFiles::Write(source, bytes);
        RecordingView splitView;
        CancelSplit = false;
        SplitWorker(TSplitJob{source, pieces, chunk}, splitView);
        QCOMPARE(splitView.Messages(),
                 QStringList{QString("info ") + LangKey::MSG_SPLIT_SUCCESS.builtIn});

        RecordingView view;
        Join(view, Piece("source.bin", 1), dest);

        QCOMPARE(TestFiles::Read(dest + "source.bin"), bytes);
        QCOMPARE(view.Messages(), QStringList{Success});
        // The bar moves forward only, and only when its figure changes.
        const QList<int> shown = ShownProgress(view);
        QCOMPARE(shown.constFirst(), 0);
        QCOMPARE(shown.constLast(), 100);
        QVERIFY(std::adjacent_find(shown.begin(), shown.end(), std::greater_equal<>()) ==
                shown.end());
        QCOMPARE(view.Effects().constLast(), IdleCaption);
    }

    void joinsEachPieceWholeUpToTheFirstGap_data() {
        QTest::addColumn<QList<qint64>>("sizes"); // negative: no such piece
        QTest::addColumn<int>("held");            // a piece held by another job; 0: none
        QTest::addColumn<int>("joined");          // how many pieces the joined file holds
        QTest::newRow("pieces of different sizes")
            << QList<qint64>{5000, 1, 4096, 4097, 8192, 3} << 0 << 6;
        QTest::newRow("empty piece in the middle") << QList<qint64>{100, 0, 200} << 0 << 3;
        QTest::newRow("gap in the middle") << QList<qint64>{300, 400, -1, 500} << 0 << 2;
        QTest::newRow("piece held by another job") << QList<qint64>{300, 400, 500} << 2 << 1;
        QTest::newRow("pieces holding no bytes") << QList<qint64>{0, 0, 0} << 0 << 3;
    }
    void joinsEachPieceWholeUpToTheFirstGap() {
        QFETCH(QList<qint64>, sizes);
        QFETCH(int, held);
        QFETCH(int, joined);
        const QList<QByteArray> set = WriteSet("x", sizes);
        std::optional<LockedFile> holder;
        if (held)
            holder = LockedFile::OpenForReading(Piece("x", held));

        RecordingView view;
        Join(view, Piece("x", 1), dest);

        QCOMPARE(TestFiles::Read(dest + "x"), Concat(set, joined));
        QCOMPARE(view.Messages(), QStringList{Success});
        QCOMPARE(view.LastProgress(), 100);
        QCOMPARE(view.Effects().constLast(), IdleCaption);
    }

    // The set is measured first and copied afterwards; a change in between must not pass for
    // a complete join.
    void setChangingAfterItWasMeasured_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("joined");
        QTest::newRow("a piece shrinks") << "shrink" << Failure << 1;
        QTest::newRow("a piece grows") << "grow" << Failure << 1;
        QTest::newRow("a piece vanishes") << "remove" << Failure << 1;
        QTest::newRow("a piece appears after the last") << "append" << Success << 3;
    }
    void setChangingAfterItWasMeasured() {
        QFETCH(QString, change);
        QFETCH(QString, message);
        QFETCH(int, joined);
        const QList<QByteArray> set = WriteSet("x", {1000, 1000, 1000});
        RecordingView view;
        view.onEffect = [&](const QString& effect) {
            if (effect != "progress 33")
                return;
            if (change == "shrink")
                QFile::resize(Piece("x", 2), 10);
            if (change == "grow")
                QFile::resize(Piece("x", 2), 2000);
            if (change == "remove")
                QFile::remove(Piece("x", 2));
            if (change == "append")
                TestFiles::Write(Piece("x", 4), "late");
        };

        Join(view, Piece("x", 1), dest);

        QCOMPARE(view.Messages(), QStringList{message});
        QCOMPARE(TestFiles::Read(dest + "x"), Concat(set, joined));
        QCOMPARE(view.Effects().constLast(), IdleCaption);
    }

    void cancelKeepsAPrefixAndResetsProgress() {
        const QList<QByteArray> set = WriteSet("x", QList<qint64>(8, 5000));
        RecordingView view;
        view.onEffect = [](const QString& effect) {
            if (effect == "progress 25")
                CancelJoin = true;
        };

        Join(view, Piece("x", 1), dest);

        // No byte moves after the cancel: the joined file holds the two pieces copied before it.
        QCOMPARE(TestFiles::Read(dest + "x"), Concat(set, 2));
        QVERIFY(view.Messages().isEmpty());
        QCOMPARE(view.Effects().mid(view.Effects().size() - 2),
                 (QStringList{IdleCaption, "progress 0"}));
        QVERIFY(!JoinRunning);
    }

    void failedReadsAndWritesEndInTheErrorMessage_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("full disk") << "tmpfs";
        QTest::newRow("joined name linked to /dev/full") << "devfull";
        QTest::newRow("piece holding less than its size") << "shortread";
    }
    void failedReadsAndWritesEndInTheErrorMessage() {
        QFETCH(QString, fault);
        const QList<QByteArray> set = WriteSet("x", QList<qint64>(3, 512 * 1024));
        std::optional<TestFiles::Tmpfs> tmpfs;
        if (fault == "tmpfs") {
            tmpfs.emplace(dest, 1024 * 1024);
            if (!tmpfs->IsMounted())
                QSKIP(qPrintable(tmpfs->Why()));
        }
        if (fault == "devfull")
            QVERIFY(QFile::link("/dev/full", dest + "x"));
        if (fault == "shortread") {
            // Sysfs reports a page as the size of a file that holds a few bytes.
            const QString sysfsFile = "/sys/kernel/mm/transparent_hugepage/enabled";
            if (QFileInfo(sysfsFile).size() <= TestFiles::Read(sysfsFile).size())
                QSKIP("no sysfs file that reads shorter than its size");
            QVERIFY(QFile::remove(Piece("x", 2)));
            QVERIFY(QFile::link(sysfsFile, Piece("x", 2)));
        }

        RecordingView view;
        Join(view, Piece("x", 1), dest);

        QCOMPARE(view.Messages(), QStringList{Failure});
        QCOMPARE(view.Effects().constLast(), IdleCaption);
        if (fault != "devfull")
            QCOMPARE(TestFiles::Read(dest + "x").left(set[0].size()), set[0]);
        if (fault == "tmpfs") {
            const QByteArray partial = TestFiles::Read(dest + "x");
            QCOMPARE(partial, Concat(set, 3).left(partial.size()));
        }
    }

    void joinsAcrossTheFourGiBBoundary() {
        const qint64 fourGiB = 1LL << 32;
        const qint64 firstSize = fourGiB / 2 + 3000;
        const qint64 secondSize = fourGiB / 2 + 5000;
        const qint64 joinedSize = firstSize + secondSize;
        if (QStorageInfo(dir.path()).bytesAvailable() < joinedSize + (1LL << 30))
            QSKIP("not enough free disk space for a joined file above 4 GiB");
        const QByteArray marker = "MARKER-0123456789";
        // Piece 2's second marker straddles the 4 GiB position of the joined file.
        const QList<qint64> firstOffsets{0, firstSize - marker.size()};
        const QList<qint64> secondOffsets{0, fourGiB - firstSize - 4, secondSize - marker.size()};
        const auto removeBigFiles = qScopeGuard([this] {
            QFile::remove(Piece("big", 1));
            QFile::remove(Piece("big", 2));
            QFile::remove(dest + "big");
        });
        TestFiles::WriteSparse(Piece("big", 1), firstSize, firstOffsets, marker);
        TestFiles::WriteSparse(Piece("big", 2), secondSize, secondOffsets, marker);

        RecordingView view;
        Join(view, Piece("big", 1), dest);

        QCOMPARE(view.Messages(), QStringList{Success});
        QCOMPARE(QFileInfo(dest + "big").size(), joinedSize);
        QFile joined(dest + "big");
        QVERIFY(joined.open(QIODevice::ReadOnly));
        QList<qint64> offsets = firstOffsets;
        for (qint64 offset : secondOffsets)
            offsets << firstSize + offset;
        for (qint64 offset : offsets) {
            QVERIFY(joined.seek(offset));
            QCOMPARE(joined.read(marker.size()), marker);
        }
        QVERIFY(joined.seek(fourGiB + 100));
        QCOMPARE(joined.read(16), QByteArray(16, '\0'));
    }

    void threadThatCannotStartReportsTheError() {
        WriteSet("x", {100, 200});
        SetThreadStarter([](std::function<void()>&) { return false; });
        RecordingView view;
        const bool started = StartJoinWorker(TJoinJob{Piece("x", 1), dest}, view);
        SetThreadStarter({});

        QVERIFY(!started);
        QVERIFY(!JoinRunning);
        QCOMPARE(view.Effects(), (QStringList{Failure, IdleCaption}));
        QVERIFY(!QFile::exists(dest + "x"));
    }

    void splitAndJoinRunTogether() {
        const QString source = dir.filePath("split-me.bin");
        const QByteArray bytes = TestFiles::Pattern(3 * 1024 * 1024, 5);
        TestFiles::Write(source, bytes);
        const QString splitFolder = NewFolder();
        const QList<QByteArray> set = WriteSet("x", QList<qint64>(48, 64 * 1024));

        // Each worker waits at its half-way mark for the other, so both really run at once.
        QSemaphore splitHalfway;
        QSemaphore joinHalfway;
        std::atomic<bool> splitMet = false;
        std::atomic<bool> joinMet = false;
        RecordingView splitView;
        RecordingView joinView;
        splitView.onEffect = [&](const QString& effect) {
            if (effect == "progress 50") {
                splitHalfway.release();
                splitMet = joinHalfway.tryAcquire(1, 30000);
            }
        };
        joinView.onEffect = [&](const QString& effect) {
            if (effect == "progress 50") {
                joinHalfway.release();
                joinMet = splitHalfway.tryAcquire(1, 30000);
            }
        };

        CancelSplit = false;
        CancelJoin = false;
        QVERIFY(StartSplitWorker(TSplitJob{source, splitFolder, 64 * 1024}, splitView));
        QVERIFY(StartJoinWorker(TJoinJob{Piece("x", 1), dest}, joinView));
        QTRY_VERIFY_WITH_TIMEOUT(!SplitRunning && !JoinRunning, 120000);

        QVERIFY(splitMet && joinMet);
        QCOMPARE(splitView.Messages(),
                 QStringList{QString("info ") + LangKey::MSG_SPLIT_SUCCESS.builtIn});
        QCOMPARE(joinView.Messages(), QStringList{Success});
        QByteArray splitPieces;
        for (qint64 n = 1; n <= 48; ++n)
            splitPieces += TestFiles::Read(PieceFileName(splitFolder, source, n));
        QCOMPARE(splitPieces, bytes);
        QCOMPARE(TestFiles::Read(dest + "x"), Concat(set, set.size()));
    }
};

QTEST_GUILESS_MAIN(TestJoinWorker)
#include "tst_JoinWorker.moc"
