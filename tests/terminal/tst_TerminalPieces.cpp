/*
 * Runs the built program as a child process in a work folder and compares its exit status, its
 * messages and the files it leaves with exact expectations. Each test function takes its rows from
 * the _data function of the same name, and Qt Test calls init and cleanup around every row, so no
 * row sees another's files. One test splits and joins back; the other two give input that must be
 * refused and check that the folder lists the same names afterwards.
 */
#include "support/ChildProcess.h"
#include "support/TestFiles.h"
#include "support/WorkFolder.h"

#include <QtTest>

using ChildProcess::Result;

// The terminal's split into a number of pieces, and its join of names that are pieces alone,
// run as a user runs the program.
class TestTerminalPieces : public QObject {
    Q_OBJECT

    WorkFolder work;

    Result Pellacorn(const QStringList& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The messages are compared word for word, so the child's locale must not depend on the
        // machine's.
        environment.insert("LC_ALL", "C");
        return ChildProcess::Run(PELLACORN, arguments, work.Path(), environment);
    }
    QString At(const QString& name) const { return work.At(name); }
    // Hidden entries count because names such as .001 are among the files. QDir sorts by name by
    // default, so lists can be compared in order.
    QStringList Listing() const {
        return QDir(work.Path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

private slots:
    void init() { QVERIFY(work.Renew()); }
    void cleanup() { work.Remove(); }

    // -n N makes N pieces of one size, the last no larger, which join back into the file.
    void splitsIntoNPieces_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("count");
        QTest::addColumn<qint64>("pieceSize");
        QTest::newRow("N = 1") << 5000LL << "1" << 5000LL;
        // The piece size is the size divided by N, rounded up: 5001 bytes in 2 pieces give 2501
        // and then 2500.
        QTest::newRow("N = 2") << 5001LL << "2" << 2501LL;
        QTest::newRow("N = 7") << 70000LL << "7" << 10000LL;
        QTest::newRow("N = 7, a shorter last piece") << 69999LL << "7" << 10000LL;
        QTest::newRow("N = 12, into two-digit numbers") << 1200LL << "+12" << 100LL;
    }
    void splitsIntoNPieces() {
        QFETCH(qint64, size);
        QFETCH(QString, count);
        QFETCH(qint64, pieceSize);
        const QByteArray bytes = TestFiles::Pattern(size, 4);
        TestFiles::Write(At("data.bin"), bytes);

        const Result split = Pellacorn({"split", "data.bin", "-n", count, "-d", "out"});

        QCOMPARE(split.status, 0);
        QCOMPARE(split.err, QByteArray());
        // toLongLong accepts the leading plus of "+12", as the program is expected to.
        const qint64 pieces = count.toLongLong();
        // The 00 is a fixed prefix, not padding to a width: piece 9 is read from data.bin.009 and
        // piece 10 from data.bin.0010. For the last piece, mid returns just the bytes that remain.
        for (qint64 n = 1; n <= pieces; ++n)
            QCOMPARE(TestFiles::Read(At("out/data.bin.00" + QString::number(n))),
                     bytes.mid((n - 1) * pieceSize, pieceSize));
        QVERIFY(!QFile::exists(At("out/data.bin.00" + QString::number(pieces + 1))));
        // With the original gone, the bytes compared below can only come from the join.
        QVERIFY(QFile::remove(At("data.bin")));
        QCOMPARE(Pellacorn({"join", "out/data.bin.001", "-d", "."}).status, 0);
        QCOMPARE(TestFiles::Read(At("data.bin")), bytes);
    }

    // A count that no piece size makes, or that is no count at all, writes nothing.
    void refusesACountItCannotMake_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("message");
        const QByteArray help = "Try 'pellacorn --help' for more information.\n";
        QTest::newRow("N larger than the file")
            << QStringList{"-n", "11"} << 1
            << QByteArray("pellacorn: cannot split 'ten.bin' into 11 pieces of one size and a last "
                          "one no larger: it holds 10 bytes\n");
        // For 10 bytes, pieces of 1 byte make 10 and pieces of 2 make 5, so no size makes 6. Such
        // counts end with status 1, while a malformed command line ends with 2 and the help hint.
        QTest::newRow("N between two that fit")
            << QStringList{"--number=6"} << 1
            << QByteArray("pellacorn: cannot split 'ten.bin' into 6 pieces of one size and a last "
                          "one no larger: it holds 10 bytes\n");
        // The last count is too large for 64 bits and must be refused, not wrapped or clamped.
        for (const char* count : {"0", "-2", "x", "1.5", "", "99999999999999999999"})
            QTest::addRow("N '%s'", count)
                << QStringList{"-n", count} << 2
                << QByteArray("pellacorn: invalid number of pieces '") + count +
                       "': give a whole number above zero\n" + help;
        // Both options would give two pieces of 5 bytes here, so even agreeing options are refused
        // together.
        QTest::newRow("a size too")
            << QStringList{"-n", "2", "-s", "5"} << 2
            << QByteArray("pellacorn: cannot split in more than one way: give --size or "
                          "--number\n") +
                   help;
    }
    void refusesACountItCannotMake() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, message);
        TestFiles::Write(At("ten.bin"), "0123456789");

        const Result split = Pellacorn(QStringList{"split", "ten.bin"} + arguments);

        QCOMPARE(split.status, status);
        QCOMPARE(split.err, message);
        // The split is not given out as a destination; that folder is expected to be there
        // already.
        QCOMPARE(Listing(), (QStringList{"out", "ten.bin"}));
    }

    // A name that no split writes is refused before anything is read or written, where a join
    // would take its last character for a piece number.
    void namesThatAreNoPieceAreRefused_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : {"part1", "f.md5", "x.000", "x.00010", "x.00", ".001", "x.0012a",
                                 "x.01", "x.001/", "out"})
            QTest::newRow(name) << QString(name);
    }
    void namesThatAreNoPieceAreRefused() {
        QFETCH(QString, name);
        // The files exist, so a refusal cannot come from a missing one. With part2 beside part1, a
        // join going by the last character would find a next piece, and x.001 with x.002 leaves
        // the trailing slash as the only fault in x.001/.
        for (const char* file : {"part1", "part2", "f.md5", "f.md2", "x.000", "x.00010", "x.00",
                                 ".001", "x.0012a", "x.01", "x.001", "x.002", "o"})
            TestFiles::Write(At(file), file);
        const QStringList before = Listing();

        const Result join = Pellacorn({"join", name});

        QCOMPARE(join.status, 2);
        QCOMPARE(join.err, "pellacorn: '" + name.toUtf8() +
                               "' is not a piece of a set (NAME.001, NAME.002, ...)\n"
                               "Try 'pellacorn --help' for more information.\n");
        QCOMPARE(join.out, QByteArray());
        // This compares names alone: it shows a file added or removed, not changed contents.
        QCOMPARE(Listing(), before);
    }
};

QTEST_GUILESS_MAIN(TestTerminalPieces)
#include "tst_TerminalPieces.moc"
