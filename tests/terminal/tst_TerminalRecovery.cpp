/*
 * Runs the pellacorn program as a child process in a work folder and checks its exit status, its
 * exact output and the files it leaves. Most tests split a known 6500-byte file into seven pieces,
 * spoil some of them, then run join, verify or repair and compare the result with the bytes kept
 * in memory. Tests with a _data partner run once per row. Where par2 is installed it judges the
 * recovery files or makes them itself.
 */
#include "recovery/RecoveryFixture.h"
#include "support/ChildProcess.h"
#include "support/TestFiles.h"
#include "support/WorkFolder.h"

#include <QDir>
#include <QtTest>

using ChildProcess::Result;
using namespace RecoveryFixture;

// Recovery files from the terminal, as users run it: split --recovery, a join that repairs,
// verify and repair; Debian's par2 as the oracle where it is installed.
class TestTerminalRecovery : public QObject {
    Q_OBJECT

    WorkFolder work;
    // The bytes SplitData last wrote, against which joined files and rebuilt pieces are compared.
    // Qt Test uses one object for all tests, so the value is the current test's only after that
    // test has called SplitData.
    QByteArray original;

    QString At(const QString& name) const { return work.At(name); }
    // Runs in the work folder, so arguments are bare names and messages quote them without a path.
    // LC_ALL overrides LANG and the other LC_ variables, which keeps the user's locale from
    // changing the output that the tests compare byte for byte.
    Result Pellacorn(const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LC_ALL", "C");
        return ChildProcess::Run(PELLACORN, arguments, work.Path(), environment);
    }
    // data.bin of 7 pieces of 1000 bytes, the last of 500, split with `options`.
    void SplitData(const QStringList& options) {
        // 6500 bytes at 1000 a piece give six full pieces and one of 500; the loops up to 7 and
        // the sizes in ComparePieces rest on these numbers.
        original = TestFiles::Pattern(6500, 7);
        TestFiles::Write(At("data.bin"), original);
        const Result split = Pellacorn(QStringList{"split", "-s", "1000", "data.bin"} + options);
        QCOMPARE(split.status, 0);
    }
    // Good for one-digit numbers only: 7 gives data.bin.007, but 10 would give data.bin.0010.
    static QString Piece(int k) { return "data.bin.00" + QString::number(k); }
    void SpoilPieces(const QList<int>& pieces, const QString& how) {
        for (int k : pieces)
            Spoil(QFile::encodeName(At(Piece(k))), how);
    }
    // Every piece in `folder` as the split wrote it.
    void ComparePieces(const QString& folder) {
        // Needs SplitData to have run first. Piece k starts at (k - 1) * 1000; for piece 7 that is
        // 6000, where mid() returns just the 500 bytes left, so a last piece padded to 1000 would
        // not match.
        for (int k = 1; k <= 7; ++k)
            QCOMPARE(TestFiles::Read(folder + "/" + Piece(k)), original.mid((k - 1) * 1000, 1000));
    }

private slots:
    // Qt Test calls init and cleanup around every data row, not just every test, so damage done in
    // one row does not reach the next.
    void init() { QVERIFY(work.Renew()); }
    void cleanup() { work.Remove(); }

    // In volA+B, A is the first recovery block in the file and B is how many it holds. Three
    // blocks are thus spread as block 0 in vol0+1 and blocks 1 and 2 in vol1+2.
    void splitSaysWhatTheSetCanLose_data() {
        QTest::addColumn<int>("recovery");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("one") << 1 << QStringList{"data.bin.par2", "data.bin.vol0+1.par2"};
        QTest::newRow("three") << 3
                               << QStringList{"data.bin.par2", "data.bin.vol0+1.par2",
                                              "data.bin.vol1+2.par2"};
    }
    void splitSaysWhatTheSetCanLose() {
        QFETCH(int, recovery);
        QFETCH(QStringList, files);
        TestFiles::Write(At("data.bin"), TestFiles::Pattern(6500, 7));
        const Result split =
            Pellacorn({"split", "-s", "1000", "--recovery", QString::number(recovery), "data.bin"});
        QCOMPARE(split.status, 0);
        QCOMPARE(split.err, "pellacorn: With the recovery files of 'data.bin.par2', any " +
                                QByteArray::number(recovery) +
                                " of the pieces can be lost or damaged and rebuilt.\n");
        // entryList sorts by name unless told otherwise, so the expected names in the rows must be
        // in that order too.
        QCOMPARE(QDir(work.Path()).entryList({"*.par2"}, QDir::Files), files);
        // The skip comes after the checks of pellacorn's own output, so those still run on a
        // machine without par2.
        if (!HavePar2())
            QSKIP("par2 is not installed (scripts/setup.sh test installs it)");
        const Result verified = RunPar2({"verify", "data.bin.par2"}, work.Path());
        QCOMPARE(verified.status, 0);
        QVERIFY(verified.out.contains("All files are correct"));
    }

    // N pieces spoilt, with N recovery pieces: the join rebuilds them, writes them back and joins
    // the file exact; par2 repairs the same damage.
    void joinRepairsWhatRecoveryCovers_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QList<int>>("spoilt");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QByteArray>("said");
        QTest::addColumn<QByteArray>("warned");
        // Both option sets make two recovery pieces, so a row may spoil at most two. They differ
        // in whether the split leaves data.bin.md5, without which the join warns but still
        // repairs.
        const QStringList withList{"-r", "2", "--checksum"};
        const QStringList withoutList{"-r", "2", "--no-checksum"};
        const QByteArray two = "'data.bin.002', 'data.bin.007'";
        const QByteArray unchecked = "pellacorn: warning: The joined file could not be checked: "
                                     "there is no 'data.bin.md5' beside the pieces.\n";
        QTest::newRow("two deleted, with a list")
            << withList << QList<int>{2, 7} << "deleted" << two << QByteArray();
        QTest::newRow("two flipped, with a list")
            << withList << QList<int>{2, 7} << "flipped" << two << QByteArray();
        QTest::newRow("two cut short, with a list")
            << withList << QList<int>{2, 7} << "cut short" << two << QByteArray();
        QTest::newRow("two deleted, no list")
            << withoutList << QList<int>{2, 7} << "deleted" << two << unchecked;
        QTest::newRow("two flipped, no list")
            << withoutList << QList<int>{2, 7} << "flipped" << two << unchecked;
        // The last piece is the short one, so this row also shows that a rebuilt piece gets its
        // true length of 500 bytes back.
        QTest::newRow("the first and the last deleted")
            << withList << QList<int>{1, 7} << "deleted"
            << QByteArray("'data.bin.001', 'data.bin.007'") << QByteArray();
        // Fewer pieces spoilt than could be rebuilt; only the spoilt one may be named in the
        // message.
        QTest::newRow("one flipped") << withList << QList<int>{4} << "flipped"
                                     << QByteArray("'data.bin.004'") << QByteArray();
    }
    void joinRepairsWhatRecoveryCovers() {
        QFETCH(QStringList, options);
        QFETCH(QList<int>, spoilt);
        QFETCH(QString, how);
        QFETCH(QByteArray, said);
        QFETCH(QByteArray, warned);
        SplitData(options);
        SpoilPieces(spoilt, how);
        // par2 repairs a copy, since a repair in the work folder would leave the join below with
        // nothing to rebuild.
        if (HavePar2()) {
            QTemporaryDir copy;
            for (const QString& name : QDir(work.Path()).entryList(QDir::Files))
                QVERIFY(QFile::copy(At(name), copy.filePath(name)));
            QCOMPARE(RunPar2({"repair", "data.bin.par2"}, copy.path()).status, 0);
            ComparePieces(copy.path());
        }

        // The join has to be started from a piece that is still whole: with 2 and 7 spoilt it is
        // 003, with 1 and 7 or with 4 it is 002. A new row that spoils both 2 and 3 would need
        // another choice.
        const QString chosen = spoilt.contains(2) ? "data.bin.003" : "data.bin.002";
        const Result join = Pellacorn({"join", chosen, "-d", "out"});
        QCOMPARE(join.status, 0);
        // The order matters: the warning about the missing list comes before the line on the
        // rebuilt pieces, which are named in piece order.
        QCOMPARE(join.err, warned + "pellacorn: Rebuilt from the recovery files: " + said + ".\n");
        QCOMPARE(TestFiles::Read(At("out/data.bin")), original);
        // The pieces in the set itself must be whole again, not just the joined file.
        ComparePieces(work.Path());
    }

    // One piece more than the recovery pieces: both counts said, nothing written.
    void joinRefusesWhatRecoveryCannotCover_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("deleted") << "deleted";
        QTest::newRow("cut short") << "cut short";
        // Found by the list's lines once the join reads them; nothing takes the joined name.
        QTest::newRow("flipped") << "flipped";
    }
    void joinRefusesWhatRecoveryCannotCover() {
        QFETCH(QString, how);
        SplitData({"-r", "2", "--checksum"});
        // Three spoilt against two recovery pieces is the smallest damage that cannot be covered.
        // Piece 1 stays whole, as the join below starts from it.
        SpoilPieces({2, 4, 6}, how);
        // Taken after the spoiling, so the comparison below shows what the join alone changed.
        const QMap<QString, QByteArray> before = Contents(work.Path());

        const Result join = Pellacorn({"join", "data.bin.001", "-d", "out"});
        QCOMPARE(join.status, 1);
        QCOMPARE(join.err,
                 "pellacorn: 'data.bin.par2': damaged or missing pieces: 3; the recovery files can "
                 "rebuild only 2\n");
        QCOMPARE(Contents(work.Path()), before);
        // Hidden files are listed as well, so a leftover under a dot name would be caught. A
        // folder that does not exist also lists as empty, so the test passes whether or not the
        // join created it.
        QCOMPARE(QDir(At("out")).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void joinRepairsWithFilesThatPar2Made() {
        if (!HavePar2())
            QSKIP("par2 is not installed (scripts/setup.sh test installs it)");
        // Split without -r, so that the recovery files the join finds are those par2 makes next.
        SplitData({"--checksum"});
        QStringList pieces;
        for (int k = 1; k <= 7; ++k)
            pieces << "data.bin.00" + QString::number(k);
        // The block size equals the piece size, so each piece is one block and two recovery blocks
        // cover two lost pieces. With blocks of 500 a full piece would take two, and -c2 would
        // cover just one. This must run before the spoiling, since par2 records the pieces as it
        // finds them.
        QCOMPARE(
            RunPar2(QStringList{"create", "-q", "-q", "-s1000", "-c2", "data.bin.par2"} + pieces,
                    work.Path())
                .status,
            0);
        SpoilPieces({3}, "deleted");
        SpoilPieces({5}, "flipped");

        const Result join = Pellacorn({"join", "data.bin.001", "-d", "out"});
        QCOMPARE(join.status, 0);
        QCOMPARE(join.err,
                 "pellacorn: Rebuilt from the recovery files: 'data.bin.003', 'data.bin.005'.\n");
        QCOMPARE(TestFiles::Read(At("out/data.bin")), original);
        ComparePieces(work.Path());
    }

    // verify exits with 1 for any damage, even when it can be repaired, while repair exits with 0
    // once the set is whole. When too few recovery pieces are left, both give the same message on
    // the error stream.
    void verifyAndRepairSayHowTheSetStands_data() {
        QTest::addColumn<QList<int>>("deleted");
        QTest::addColumn<QList<int>>("flipped");
        QTest::addColumn<int>("verifyStatus");
        QTest::addColumn<QByteArray>("verifyOut");
        QTest::addColumn<QByteArray>("verifyErr");
        QTest::addColumn<int>("repairStatus");
        QTest::addColumn<QByteArray>("repairOut");
        QTest::addColumn<QByteArray>("repairErr");
        const QByteArray whole = "Every piece of the set is whole.\n";
        const QByteArray tooFew =
            "pellacorn: 'data.bin.par2': damaged or missing pieces: 3; the recovery files can "
            "rebuild only 2\n";
        QTest::newRow("whole") << QList<int>{} << QList<int>{} << 0 << whole << QByteArray() << 0
                               << whole << QByteArray();
        QTest::newRow("one missing, one damaged")
            << QList<int>{3} << QList<int>{6} << 1
            << QByteArray("Damaged or missing pieces: 2; the recovery files can rebuild 2: the set "
                          "can be repaired.\n")
            << QByteArray() << 0
            << QByteArray("Rebuilt from the recovery files: 'data.bin.003', 'data.bin.006'.\n")
            << QByteArray();
        QTest::newRow("three missing") << QList<int>{1, 3, 6} << QList<int>{} << 1 << QByteArray()
                                       << tooFew << 1 << QByteArray() << tooFew;
    }
    void verifyAndRepairSayHowTheSetStands() {
        QFETCH(QList<int>, deleted);
        QFETCH(QList<int>, flipped);
        QFETCH(int, verifyStatus);
        QFETCH(QByteArray, verifyOut);
        QFETCH(QByteArray, verifyErr);
        QFETCH(int, repairStatus);
        QFETCH(QByteArray, repairOut);
        QFETCH(QByteArray, repairErr);
        SplitData({"-r", "2"});
        SpoilPieces(deleted, "deleted");
        SpoilPieces(flipped, "flipped");

        // Both commands start from piece 2, so no row may delete or flip it.
        const Result verified = Pellacorn({"verify", "data.bin.002"});
        QCOMPARE(verified.status, verifyStatus);
        // One line per piece comes before the verdict, even when the verdict itself goes to the
        // error stream. With 3 deleted and 6 flipped, 003 reads missing, 006 damaged and the other
        // five whole.
        QByteArray lines;
        for (int k = 1; k <= 7; ++k)
            lines += "'data.bin.00" + QByteArray::number(k) + "': " +
                     (deleted.contains(k)   ? "missing"
                      : flipped.contains(k) ? "damaged"
                                            : "whole") +
                     '\n';
        QCOMPARE(verified.out, lines + verifyOut);
        QCOMPARE(verified.err, verifyErr);

        // Runs on the same folder after verify, so its result also shows that verify left the
        // damage as it was. Unlike join, repair names the rebuilt pieces on standard output.
        const Result repaired = Pellacorn({"repair", "data.bin.002"});
        QCOMPARE(repaired.status, repairStatus);
        QCOMPARE(repaired.out, repairOut);
        QCOMPARE(repaired.err, repairErr);
        // A refused repair leaves pieces missing, so there is nothing to compare.
        if (repairStatus == 0)
            ComparePieces(work.Path());
    }

    void verifyWithoutRecoveryFilesFails() {
        // With no -r option the split makes no recovery files.
        SplitData({});
        const QByteArray said = "pellacorn: cannot read 'data.bin.par2': no recovery file beside "
                                "the set describes it whole\n";
        for (const char* command : {"verify", "repair"}) {
            const Result result = Pellacorn({command, "data.bin.001"});
            QCOMPARE(result.status, 1);
            QCOMPARE(result.out, QByteArray());
            QCOMPARE(result.err, said);
        }
    }

    // Status 1 is for a number that was understood but cannot be met, status 2 for a value that is
    // not a valid count.
    void splitRefusesRecoveryThatCannotBeMade_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("said");
        // At 1000 bytes a piece the 40000-byte file gives 40 pieces, well within the format, so
        // only the recovery count, one above 65535, can be refused.
        QTest::newRow("more recovery pieces than the format holds")
            << QStringList{"-s", "1000", "-r", "65536"} << 1
            << QByteArray("pellacorn: cannot create 'data.bin.par2': recovery files cannot hold "
                          "65536 recovery pieces; they hold at most 65535\n");
        // One byte a piece turns the file into 40000 pieces, above the 32768 allowed, while the
        // single recovery piece is fine.
        QTest::newRow("more pieces than the format covers")
            << QStringList{"-s", "1", "-r", "1"} << 1
            << QByteArray("pellacorn: cannot create 'data.bin.par2': recovery files cannot cover "
                          "a set of 40000 pieces; they cover at most 32768\n");
        QTest::newRow("not a number") << QStringList{"-r", "two"} << 2
                                      << QByteArray("pellacorn: invalid number of recovery pieces "
                                                    "'two': give a whole number, 0 for none\n");
        // The value is joined with an equals sign, since a separate -1 could be taken for an
        // option of its own.
        QTest::newRow("negative") << QStringList{"--recovery=-1"} << 2
                                  << QByteArray("pellacorn: invalid number of recovery pieces "
                                                "'-1': give a whole number, 0 for none\n");
    }
    void splitRefusesRecoveryThatCannotBeMade() {
        QFETCH(QStringList, options);
        QFETCH(int, status);
        QFETCH(QByteArray, said);
        // The size is tied to the row that expects 40000 pieces in its message; change both
        // together.
        TestFiles::Write(At("data.bin"), TestFiles::Pattern(40000, 3));
        const Result split = Pellacorn(QStringList{"split", "data.bin"} + options);
        QCOMPARE(split.status, status);
        // Only the start of the error output is fixed, so further text may follow; on failure the
        // whole output is shown.
        QVERIFY2(split.err.startsWith(said), split.err.constData());
        // Refused before anything is written.
        QCOMPARE(QDir(work.Path()).entryList(QDir::Files), QStringList{"data.bin"});
    }
};

// Sets up a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestTerminalRecovery)
#include "tst_TerminalRecovery.moc"
