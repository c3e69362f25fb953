/*
 * Runs SplitWorker on real files in a temporary folder and compares the outcomes that a
 * RecordingView collects, and the pieces left on disk, with what the test expects. QtTest calls
 * init before each test row, which gives it a new destination folder, while the source path stays
 * the same. A test prepares files or a hook on the view, starts the split and reads the view as
 * soon as the call returns. All splits share one job control, so its cancel flag is cleared before
 * each.
 */
#include "base/CheckedFile.h"
#include "jobs/FileCopier.h"
#include "jobs/PieceNames.h"
#include "jobs/RecordingView.h"
#include "jobs/SplitWorker.h"
#include "support/TestFiles.h"

#include <QtTest>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>

namespace {
// The split that the tests start, as the window has one.
JobControl splitJob;
// What a row of a table does before its split: to the test's files, or to the view's hook.
using SetUp = std::function<void(RecordingView&)>;
} // namespace
Q_DECLARE_METATYPE(SetUp)

class TestSplitWorker : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString source;
    QString dest;

    // Clears cancel first because splitJob outlives the single test. The piece count and the
    // checksum list stay at the defaults of TSplitJob; the rows that expect a failure at the list
    // depend on that default writing one.
    void Split(RecordingView& view, qint64 chunkSize, CopyMethod method = CopyMethod::Blocks) {
        splitJob.cancel = false;
        SplitWorker(
            TSplitJob{QFile::encodeName(source), QFile::encodeName(dest), chunkSize, method},
            splitJob, view);
    }
    QString Piece(qint64 n) const {
        return QFile::decodeName(
            PieceFileName(QFile::encodeName(dest), QFile::encodeName(source), n));
    }
    // Pieces 1 to `count` hold `bytes` in slices of `pieceSize`, and no piece follows them.
    void ComparePieces(const QByteArray& bytes, qint64 pieceSize, qint64 count) const {
        // QByteArray::mid stops at the end of the data, so the last piece is expected to be
        // shorter: 3000 bytes in slices of 1024 give 1024, 1024 and 952.
        for (qint64 n = 1; n <= count; ++n)
            QCOMPARE(TestFiles::Read(Piece(n)), bytes.mid((n - 1) * pieceSize, pieceSize));
        QVERIFY(!QFile::exists(Piece(count + 1)));
    }
    QByteArray JoinedPieces() const {
        QByteArray all;
        for (qint64 n = 1; QFile::exists(Piece(n)); ++n)
            all += TestFiles::Read(Piece(n));
        return all;
    }

private slots:
    // Runs before each row. The random folder name keeps pieces of earlier rows out of the checks
    // for pieces that must not exist; a source already there is left alone.
    void init() {
        source = dir.filePath("source.bin");
        dest = dir.path() + "/out" + QString::number(QRandomGenerator::global()->generate()) + "/";
        QVERIFY(QDir().mkpath(dest));
    }

    void splitsIntoExactSlices_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("chunk");
        QTest::addColumn<int>("pieces");
        // 10000 bytes by 9999 leave a last piece of 1 byte, 12288 by 4096 leave no remainder, and
        // 1234 by 100 make 12 full pieces and one of 34 bytes.
        QTest::newRow("one byte below the size") << 10000LL << 9999LL << 2;
        QTest::newRow("exact multiple") << 12288LL << 4096LL << 3;
        QTest::newRow("5 KBs") << 12000LL << 5120LL << 3;
        QTest::newRow("1 KBs") << 3000LL << 1024LL << 3;
        QTest::newRow("pieces above the block size") << 50000LL << 20000LL << 3;
        QTest::newRow("two-byte file") << 2LL << 1LL << 2;
        QTest::newRow("into two-digit numbers") << 1234LL << 100LL << 13;
    }
    void splitsIntoExactSlices() {
        QFETCH(qint64, size);
        QFETCH(qint64, chunk);
        QFETCH(int, pieces);
        const QByteArray bytes = TestFiles::Pattern(size);
        TestFiles::Write(source, bytes);
        // A longer piece from an earlier split is replaced, not overwritten in part.
        TestFiles::Write(Piece(1), QByteArray(chunk * 2, 'x'));

        RecordingView view;
        Split(view, chunk);

        ComparePieces(bytes, chunk, pieces);
        QCOMPARE(view.Effects().constFirst(), QString("progress 0"));
        QCOMPARE(view.LastProgress(), 100);
        QCOMPARE(view.Outcomes(), QStringList{"done"});
        QVERIFY(!splitJob.running);
    }

    // Pieces of an earlier, longer split numbered above the new set's last are named in the
    // outcome, apart as they continue the new numbering or lie beyond a gap, and left as they are.
    void namesPiecesLeftFromAnEarlierSplit_data() {
        // The split under test makes 3 pieces, from 3000 bytes by 1024, so earlier numbers 1 to 3
        // are replaced and only those from 4 up can be left over.
        QTest::addColumn<QList<int>>("earlier"); // numbers of the pieces already there
        QTest::addColumn<int>("first");          // the leftover run; 0: none
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("beyondGapFirst"); // the pieces beyond a gap; 0: none
        QTest::addColumn<int>("beyondGapLast");
        QTest::newRow("a longer set")
            << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11} << 4 << 11 << 0 << 0;
        QTest::newRow("one piece more") << QList<int>{1, 2, 3, 4} << 4 << 4 << 0 << 0;
        QTest::newRow("a shorter set") << QList<int>{1, 2} << 0 << 0 << 0 << 0;
        QTest::newRow("a gap after the new set") << QList<int>{5, 6} << 0 << 0 << 5 << 6;
        // Pieces 4 and 5 continue the new set. Number 6 is missing, so the rest is reported by its
        // lowest and highest number, 7 and 12, although 8 to 11 do not exist.
        QTest::newRow("a run that stops at a gap") << QList<int>{4, 5, 7, 12} << 4 << 5 << 7 << 12;
    }
    void namesPiecesLeftFromAnEarlierSplit() {
        QFETCH(QList<int>, earlier);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, beyondGapFirst);
        QFETCH(int, beyondGapLast);
        const QByteArray bytes = TestFiles::Pattern(3000);
        TestFiles::Write(source, bytes);
        for (int n : earlier)
            TestFiles::Write(Piece(n), "earlier piece " + QByteArray::number(n));

        RecordingView view;
        Split(view, 1024);

        QString done = "done";
        if (first != 0)
            done += ", left " + Piece(first) + " to " + Piece(last);
        if (beyondGapFirst != 0)
            done += ", beyond a gap " + Piece(beyondGapFirst) + " to " + Piece(beyondGapLast);
        QCOMPARE(view.Outcomes(), QStringList{done});
        for (int n = 1; n <= 3; ++n)
            QCOMPARE(TestFiles::Read(Piece(n)), bytes.mid((n - 1) * 1024, 1024));
        for (int n : earlier)
            if (n > 3)
                QCOMPARE(TestFiles::Read(Piece(n)), "earlier piece " + QByteArray::number(n));
    }

    // A split into a count of pieces makes them of the shape every join takes, or nothing.
    void splitsIntoACountOfPieces_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("count");
        // The size that fits is the quotient rounded up: 1000 bytes in 7 pieces need 143, which
        // gives six of 143 and a last one of 142.
        QTest::addColumn<qint64>("pieceSize"); // 0: no piece size makes that count
        QTest::newRow("one piece, the whole file") << 1000LL << 1LL << 1000LL;
        QTest::newRow("two, the last a byte shorter") << 1001LL << 2LL << 501LL;
        QTest::newRow("seven") << 1000LL << 7LL << 143LL;
        QTest::newRow("a last piece of one byte") << 10LL << 4LL << 3LL;
        QTest::newRow("a byte each") << 10LL << 10LL << 1LL;
        // Ten bytes make 5 pieces of 2 bytes or 10 of 1 byte, so no piece size yields 6.
        QTest::newRow("a count between two that fit") << 10LL << 6LL << 0LL;
        QTest::newRow("more pieces than bytes") << 10LL << 11LL << 0LL;
        QTest::newRow("an empty file") << 0LL << 1LL << 0LL;
    }
    void splitsIntoACountOfPieces() {
        QFETCH(qint64, size);
        QFETCH(qint64, count);
        QFETCH(qint64, pieceSize);
        const QByteArray bytes = TestFiles::Pattern(size);
        TestFiles::Write(source, bytes);

        RecordingView view;
        // Builds the job here since Split passes no count, so the cancel flag has to be cleared
        // here as well.
        splitJob.cancel = false;
        // The piece size given is not used.
        SplitWorker(TSplitJob{QFile::encodeName(source), QFile::encodeName(dest), 0,
                              CopyMethod::Kernel, false, count},
                    splitJob, view);

        if (pieceSize == 0) {
            QCOMPARE(view.Outcomes(),
                     QStringList{QString("%1 bytes make no %2 pieces").arg(size).arg(count)});
            QVERIFY(!QFile::exists(Piece(1)));
            return;
        }
        QCOMPARE(view.Outcomes(), QStringList{"done"});
        ComparePieces(bytes, pieceSize, count);
    }

    void refusesWithoutWritingAPiece_data() {
        QTest::addColumn<qint64>("size"); // -1: no source file
        QTest::addColumn<qint64>("chunk");
        QTest::addColumn<bool>("lockSource");
        QTest::addColumn<QString>("outcome"); // "<source>" stands for the source's path
        const QString tooBig = "too small to split";
        // A piece size equal to the file would give a single piece, and that is refused here,
        // whereas a count of 1 is accepted in splitsIntoACountOfPieces.
        QTest::newRow("piece as large as the file") << 4096LL << 4096LL << false << tooBig;
        QTest::newRow("empty file") << 0LL << 1LL << false << tooBig;
        QTest::newRow("one-byte file") << 1LL << 1LL << false << tooBig;
        // A piece of no bytes would never end the split.
        QTest::newRow("piece size zero") << 100LL << 0LL << false << "no piece size";
        QTest::newRow("negative piece size") << 100LL << -5LL << false << "no piece size";
        QTest::newRow("missing source")
            << -1LL << 1LL << false << "unopened open <source>: No such file or directory";
        QTest::newRow("source written by another job")
            << 100LL << 10LL << true << "unopened open <source>: in use by another program";
    }
    void refusesWithoutWritingAPiece() {
        QFETCH(qint64, size);
        QFETCH(qint64, chunk);
        QFETCH(bool, lockSource);
        QFETCH(QString, outcome);
        // The source of the previous row may still be there, and the row without a source needs it
        // gone.
        QFile::remove(source);
        if (size >= 0)
            TestFiles::Write(source, TestFiles::Pattern(size));
        // Stays empty unless the row asks for the lock. Declared at function scope so that the
        // source remains open for writing until the checks are done.
        std::optional<CheckedFile> holder;
        if (lockSource)
            holder = CheckedFile::OpenExistingForWriting(QFile::encodeName(source));

        RecordingView view;
        Split(view, chunk);

        QCOMPARE(view.Outcomes(), QStringList{outcome.replace("<source>", source)});
        QCOMPARE(view.LastProgress(), 0);
        QVERIFY(!QFile::exists(Piece(1)));
    }

    // Every failure names the file and the reason; what was written before it stays.
    void failuresEndInTheErrorMessage_data() {
        QTest::addColumn<SetUp>("setUp");
        // <1>, <2>: the pieces' paths, <source>: the source, <list>: the set's checksum list
        QTest::addColumn<QString>("outcome");
        // Pieces are 10000 bytes of a 40000-byte source, so a failure at piece 2 leaves piece 1
        // complete, while a failure at the list leaves no piece.
        QTest::addColumn<bool>("firstPieceWritten");
        // The list comes first, before any piece.
        QTest::newRow("destination folder gone")
            << SetUp([this](RecordingView&) { dest = dir.filePath("missing/"); })
            << "failed create <list>: No such file or directory" << false;
        // Chopping four characters takes the number, such as .001, off the name of piece 1, and
        // .md5 then gives the list's path. A folder there cannot be opened as a file.
        QTest::newRow("folder at the list's name") << SetUp([this](RecordingView&) {
            QVERIFY(QDir().mkpath(Piece(1).chopped(4) + ".md5"));
        }) << "failed create <list>: Is a directory"
                                                   << false;
        // Progress 25 is reached at 10000 of 40000 bytes, the end of piece 1. Cutting the source
        // to 12000 then leaves 2000 of the 10000 bytes that piece 2 needs, so the read comes up
        // short there.
        QTest::newRow("source shrinks during the split") << SetUp([this](RecordingView& view) {
            view.onEffect = [this](const QString& effect) {
                if (effect == "progress 25")
                    QFile::resize(source, 12000);
            };
        }) << "failed read <source>: the file shrank while it was being split, cut short <2>"
                                                         << true;
        // Tried for a while, as any piece that cannot be created, but never waited on for ever.
        QTest::newRow("FIFO at a piece's name") << SetUp([this](RecordingView&) {
            // Opening a FIFO for writing can block until a reader appears, and there is none here,
            // so a blocking open would hang the test.
            QCOMPARE(::mkfifo(QFile::encodeName(Piece(2)).constData(), 0600), 0);
        }) << "failed create <2>: not a regular file"
                                                << true;
        QTest::newRow("folder at a piece's name")
            << SetUp([this](RecordingView&) { QVERIFY(QDir().mkpath(Piece(2))); })
            << "failed create <2>: Is a directory" << true;
    }
    void failuresEndInTheErrorMessage() {
        QFETCH(SetUp, setUp);
        QFETCH(QString, outcome);
        QFETCH(bool, firstPieceWritten);
        const QByteArray bytes = TestFiles::Pattern(40000);
        TestFiles::Write(source, bytes);
        RecordingView view;
        setUp(view);
        // QVERIFY and QCOMPARE inside a SetUp return only from that lambda, so a failed
        // preparation has to be noticed here to stop the test.
        if (QTest::currentTestFailed())
            return;

        Split(view, 10000);

        // Filled in only now because a row can change dest, and the paths from Piece change with
        // it.
        outcome.replace("<1>", Piece(1)).replace("<2>", Piece(2)).replace("<source>", source);
        QCOMPARE(view.Outcomes(),
                 QStringList{outcome.replace("<list>", Piece(1).chopped(4) + ".md5")});
        QVERIFY(!splitJob.running);
        if (firstPieceWritten)
            QCOMPARE(TestFiles::Read(Piece(1)), bytes.left(10000));
        else
            QVERIFY(!QFile::exists(Piece(1)));
    }

    // The pieces cover the size that the source had when the split began, and the outcome says
    // that the file grew.
    void sourceGrowingDuringTheSplit() {
        const QByteArray bytes = TestFiles::Pattern(35000);
        TestFiles::Write(source, bytes);
        RecordingView view;
        view.onEffect = [this](const QString& effect) {
            // 10000 of 35000 bytes is 28.6 percent, so progress 29 falls near the end of piece 1.
            // The QFile closes as it leaves the block, which puts the appended bytes in the file
            // before the hook returns.
            if (effect == "progress 29") {
                QFile grown(source);
                QVERIFY(grown.open(QIODevice::Append));
                grown.write(QByteArray(25000, 'g'));
            }
        };

        Split(view, 10000);

        QCOMPARE(view.Outcomes(), QStringList{"done, " + source + " grew"});
        QCOMPARE(JoinedPieces(), bytes);
        QCOMPARE(QFileInfo(Piece(4)).size(), 5000);
    }

    void splitsAcrossTheFourGiBBoundary_data() {
        QTest::addColumn<CopyMethod>("method");
        QTest::newRow("blocks") << CopyMethod::Blocks;
        QTest::newRow("kernel") << CopyMethod::Kernel;
    }
    void splitsAcrossTheFourGiBBoundary() {
        QFETCH(CopyMethod, method);
        const qint64 fourGiB = 1LL << 32;
        const qint64 size = fourGiB + 5000;
        const qint64 chunk = fourGiB - 3000; // piece 2 starts just below 4 GiB
        const QByteArray marker = "MARKER-0123456789";
        // Markers sit where a wrong offset would show: at the start, across the border of the two
        // pieces, inside piece 2, across the 4 GiB mark and at the very end.
        const QList<qint64> offsets{0, chunk - 8, chunk + 100, fourGiB - 4, size - marker.size()};
        TestFiles::WriteSparse(source, size, offsets, marker);

        RecordingView view;
        Split(view, chunk, method);

        QCOMPARE(view.Outcomes(), QStringList{"done"});
        QCOMPARE(QFileInfo(Piece(1)).size(), chunk);
        QCOMPARE(QFileInfo(Piece(2)).size(), size - chunk);
        for (qint64 offset : offsets) {
            // The offset in the piece is the source offset less the bytes of the pieces before it.
            // The marker at chunk - 8 has 8 of its 17 bytes in piece 1, so only those are expected
            // there.
            const qint64 n = offset < chunk ? 1 : 2;
            QFile piece(Piece(n));
            QVERIFY(piece.open(QIODevice::ReadOnly));
            QVERIFY(piece.seek(offset - (n - 1) * chunk));
            QCOMPARE(piece.read(marker.size()),
                     marker.left(n == 1 ? std::min<qint64>(marker.size(), chunk - offset)
                                        : marker.size()));
        }
        QFile::remove(Piece(1));
        QFile::remove(Piece(2));
    }
};

QTEST_GUILESS_MAIN(TestSplitWorker)
#include "tst_SplitWorker.moc"
