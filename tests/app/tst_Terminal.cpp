/*
 * Runs the built program as a child process and compares its exit status, its two output streams
 * and the files it leaves with what is expected. Most tests go through Pellacorn, which waits for
 * the program to end and hands back a Result; tests that must act while the program runs drive a
 * QProcess themselves. init gives each test, and each row of a data-driven one, a new folder as
 * the program's working directory, so arguments and expected messages can use bare file names.
 * Exit status 0 stands for success, 1 for a job that failed, 2 for a faulty command line and 130
 * for an interrupt.
 */
#include "TestFiles.h"

#include <QProcess>
#include <QStorageInfo>
#include <QtTest>
#include <csignal>

namespace {

// The default status of -1 marks a run that did not start, timed out or crashed. No program exits
// with it, so a comparison with an expected status then fails.
struct Result {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// The environment of a machine with no display and no session bus.
QProcessEnvironment NoDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The rest of the environment stays, PATH included, by which md5sum and script are found.
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM"})
        environment.remove(name);
    // LC_ALL outranks LANG and the other LC_ settings, so the system's reasons, such as "No such
    // file or directory", come in the English that the tests compare byte for byte.
    environment.insert("LC_ALL", "C");
    return environment;
}

Result Run(const QString& program, const QStringList& arguments, const QString& folder) {
    QProcess process;
    process.setProcessEnvironment(NoDisplay());
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    // False after five minutes, and also when the program could not be started. The exit code
    // means nothing after a crash, hence the second condition.
    if (!process.waitForFinished(300000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace

// Runs the program itself, as a user in a terminal or a script does.
class TestTerminal : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString work; // a fresh folder for each test

    // Relative names in the arguments resolve against the test's own folder, and messages are
    // expected to repeat them as typed.
    Result Pellacorn(const QStringList& arguments) { return Run(PELLACORN, arguments, work); }
    QString At(const QString& name) const { return work + "/" + name; }

private slots:
    void init() {
        work = dir.filePath(QString::number(QRandomGenerator::global()->generate()));
        QVERIFY(QDir().mkpath(work));
        // Serves as a destination for joins, and as the folder given where a file is expected.
        QVERIFY(QDir().mkpath(At("out")));
    }
    // Runs after a failed test too, so that the gigabytes some tests write do not pile up.
    void cleanup() { QDir(work).removeRecursively(); }

    void splitThenJoinGivesBackTheFile_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<qint64>("pieceSize");
        QTest::newRow("twelve pieces, into two-digit numbers")
            << 12 * 1024LL - 100 << QStringList{"-s", "1K"} << 1024LL;
        // 104857600 is 100 * 1024 * 1024: the units are powers of 1024. The file of 150M gives two
        // pieces, the second of 50M.
        QTest::newRow("the 100M default") << 150 * 1024 * 1024LL << QStringList{} << 104857600LL;
        QTest::newRow("long option, lower-case unit")
            << 5000LL << QStringList{"--size=2k"} << 2048LL;
    }
    void splitThenJoinGivesBackTheFile() {
        QFETCH(qint64, size);
        QFETCH(QStringList, options);
        QFETCH(qint64, pieceSize);
        const QByteArray bytes = TestFiles::Pattern(size, 11);
        TestFiles::Write(At("data.bin"), bytes);

        const Result split = Pellacorn(QStringList{"split", "data.bin"} + options);
        QCOMPARE(split.status, 0);
        QCOMPARE(split.err, QByteArray()); // no progress line when not on a terminal
        // Rounds up, for the last piece may be short: 12188 bytes at 1024 give (12188 + 1023) /
        // 1024 = 12 pieces, the last of 924 bytes.
        const qint64 pieces = (size + pieceSize - 1) / pieceSize;
        // The number follows a fixed "00" and is not padded to a width: piece 9 is data.bin.009
        // and piece 10 is data.bin.0010. For the last piece mid() returns just the bytes that
        // remain.
        for (qint64 n = 1; n <= pieces; ++n)
            QCOMPARE(TestFiles::Read(At("data.bin.00" + QString::number(n))),
                     bytes.mid((n - 1) * pieceSize, pieceSize));
        QVERIFY(!QFile::exists(At("data.bin.00" + QString::number(pieces + 1))));

        // Joins into another folder, so the source stays for the comparison of the two sums below.
        const Result join = Pellacorn({"join", "data.bin.001", "-d", "out"});
        QCOMPARE(join.status, 0);
        QCOMPARE(join.err, QByteArray());
        QCOMPARE(TestFiles::Read(At("out/data.bin")), bytes);

        const Result md5 = Pellacorn({"md5", "data.bin", "out/data.bin"});
        QCOMPARE(md5.status, 0);
        const QList<QByteArray> lines = md5.out.split('\n');
        // Two lines, and the empty part after the last newline.
        QCOMPARE(lines.size(), 3);
        // An MD5 is 32 hexadecimal digits; two spaces and the name as given follow it.
        QCOMPARE(lines[0].left(32), lines[1].left(32));
        QCOMPARE(lines[1].mid(32), QByteArray("  out/data.bin"));
    }

    void splitAndJoinAcrossFourGiB() {
        const qint64 fourGiB = 1LL << 32;
        const qint64 size = fourGiB + 5000;
        // The source is sparse and takes next to no room, but the pieces and the joined file may
        // each take the full size; 1 GiB is kept as a margin.
        if (QStorageInfo(work).bytesAvailable() < 2 * size + (1LL << 30))
            QSKIP("not enough free disk space for pieces and a joined file above 4 GiB");
        const QByteArray marker = "MARKER-0123456789";
        // The 17-byte marker lies at the start, across both cuts between pieces and at the very
        // end. At 2 GiB - 8 it has 8 bytes in the first piece and 9 in the second; at 4 GiB - 4 it
        // has 4 in the second and 13 in the third. A position cut to 32 bits would put the last
        // one in the wrong place.
        const QList<qint64> offsets{0, fourGiB / 2 - 8, fourGiB - 4, size - marker.size()};
        TestFiles::WriteSparse(At("big.img"), size, offsets, marker);

        QCOMPARE(Pellacorn({"split", "big.img", "-s", "2048M"}).status, 0);
        // Two pieces of 2 GiB leave 5000 bytes for the third.
        QCOMPARE(QFileInfo(At("big.img.003")).size(), 5000);
        QVERIFY(QFile::remove(At("big.img"))); // the pieces alone must bring it back
        QCOMPARE(Pellacorn({"join", At("big.img.001"), "-d", At("out")}).status, 0);

        QFile joined(At("out/big.img"));
        QCOMPARE(joined.size(), size);
        QVERIFY(joined.open(QIODevice::ReadOnly));
        // Reads back the marked places alone, as the whole file would need over 4 GiB of memory.
        for (qint64 offset : offsets) {
            QVERIFY(joined.seek(offset));
            QCOMPARE(joined.read(marker.size()), marker);
        }
    }

    void md5LinesAreWhatMd5sumChecks() {
        // md5sum escapes a backslash or a newline in a name and starts such a line with a
        // backslash; the last two names cover that.
        const QStringList names{"plain.txt", "empty", "with space", "back\\slash", "line\nbreak"};
        // The sizes are 1, 0, 2001, 3001 and 4001 bytes.
        for (qsizetype i = 0; i < names.size(); ++i)
            TestFiles::Write(At(names[i]), TestFiles::Pattern(i == 1 ? 0 : 1000 * i + 1, i));

        const Result ours = Pellacorn(QStringList{"md5"} + names);
        const Result theirs = Run("md5sum", QStringList{"--"} + names, work);
        QCOMPARE(ours.status, 0);
        QCOMPARE(ours.out, theirs.out);
        TestFiles::Write(At("sums"), ours.out);
        // Checks the listed files again from the same folder, and ends with 0 only if each of them
        // matches.
        QCOMPARE(Run("md5sum", {"-c", "--quiet", "sums"}, work).status, 0);

        // A file that cannot be read is a line on standard error and a failing status; the
        // other files are still checked.
        const Result partly = Pellacorn({"md5", "missing", "plain.txt", "out"});
        QCOMPARE(partly.status, 1);
        // plain.txt is the first of the names, so its line is the first of md5sum's; split() took
        // the newline off.
        QCOMPARE(partly.out, theirs.out.split('\n').constFirst() + '\n');
        QCOMPARE(partly.err, QByteArray("pellacorn: missing: No such file or directory\n"
                                        "pellacorn: out: Is a directory\n"));
    }

    void errorsSayWhatAndWhy_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("message"); // the first line on standard error
        // Standard error is compared whole, so the rows for a faulty command line, those with
        // status 2, must add this second line.
        const QByteArray help = "Try 'pellacorn --help' for more information.\n";
        QTest::newRow("missing file") << QStringList{"split", "nothing.bin"} << 1
                                      << QByteArray("pellacorn: cannot open 'nothing.bin': No "
                                                    "such file or directory\n");
        QTest::newRow("a folder to split")
            << QStringList{"split", "out"} << 1
            << QByteArray("pellacorn: cannot open 'out': Is a directory\n");
        // A zero or negative size is well formed, so it is refused with status 1 and no hint about
        // help, unlike a size that cannot be read.
        QTest::newRow("zero size") << QStringList{"split", "ten.bin", "-s", "0K"} << 1
                                   << QByteArray("pellacorn: the piece size must be above zero\n");
        QTest::newRow("negative size")
            << QStringList{"split", "ten.bin", "-s", "-3M"} << 1
            << QByteArray("pellacorn: the piece size must be above zero\n");
        QTest::newRow("piece not below the file")
            << QStringList{"split", "ten.bin", "-s", "1K"} << 1
            << QByteArray("pellacorn: cannot split 'ten.bin': it is not larger than one piece\n");
        QTest::newRow("folder missing")
            << QStringList{"split", "ten.bin", "-d", "nowhere"} << 1
            << QByteArray("pellacorn: cannot use folder 'nowhere': No such file or directory\n");
        QTest::newRow("piece missing")
            << QStringList{"join", "gone.001"} << 1
            << QByteArray("pellacorn: cannot open 'gone.001': No such file or directory\n");
        // The first piece's name is the given one with its last character replaced by 1, so
        // ten.bin leads to ten.bi1.
        QTest::newRow("no first piece")
            << QStringList{"join", "ten.bin"} << 1
            << QByteArray("pellacorn: cannot open 'ten.bi1': No such file or directory\n");
        QTest::newRow("a gap in the set")
            << QStringList{"join", "g.001"} << 1
            << QByteArray("pellacorn: cannot open 'g.002': missing, while g.003 is there\n");
        QTest::newRow("a link to nothing in the set")
            << QStringList{"join", "l.001"} << 1
            << QByteArray("pellacorn: cannot open 'l.002': a symbolic link to nothing\n");
        QTest::newRow("joined file would be its own piece")
            << QStringList{"join", "abc"} << 1
            << QByteArray("pellacorn: cannot create 'abc': it is one of the pieces being joined\n");
        // full/x is a link to /dev/full, which opens normally but fails each write as a full disk
        // does.
        QTest::newRow("full disk")
            << QStringList{"join", "x.001", "-d", "full"} << 1
            << QByteArray("pellacorn: cannot write 'full/x': No space left on device\n");
        QTest::newRow("size without a unit")
            << QStringList{"split", "ten.bin", "-s", "100"} << 2
            << QByteArray("pellacorn: invalid size '100': give a whole number with K or M, such "
                          "as 700M\n") +
                   help;
        // 2147483648 is 2^31, one more than a signed 32-bit number holds.
        QTest::newRow("size beyond 32 bits")
            << QStringList{"split", "ten.bin", "-s", "2147483648K"} << 2
            << QByteArray("pellacorn: invalid size '2147483648K': give a whole number with K or "
                          "M, such as 700M\n") +
                   help;
        QTest::newRow("no file") << QStringList{"split"} << 2
                                 << QByteArray("pellacorn: missing file operand\n") + help;
        QTest::newRow("two files") << QStringList{"join", "x.001", "x.002"} << 2
                                   << QByteArray("pellacorn: extra operand 'x.002'\n") + help;
        QTest::newRow("option of another command")
            << QStringList{"join", "x.001", "-s", "1K"} << 2
            << QByteArray("pellacorn: unknown option '-s' for join\n") + help;
        QTest::newRow("option without its value")
            << QStringList{"split", "ten.bin", "-d"} << 2
            << QByteArray("pellacorn: option '-d' needs a value\n") + help;
        QTest::newRow("unknown command")
            << QStringList{"splice", "ten.bin"} << 2
            << QByteArray("pellacorn: unknown command 'splice'\n") + help;
        QTest::newRow("md5 of nothing")
            << QStringList{"md5"} << 2 << QByteArray("pellacorn: missing file operand\n") + help;
    }
    // All the rows share one set of files, so a file added for one row must not change what
    // another row finds.
    void errorsSayWhatAndWhy() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, message);
        TestFiles::Write(At("ten.bin"), "0123456789");
        TestFiles::Write(At("abc"), "three");
        // The first piece for the row that joins abc, by the same rule that turns ten.bin into
        // ten.bi1.
        TestFiles::Write(At("ab1"), "the first piece of abc's set");
        TestFiles::Write(At("x.001"), "first");
        TestFiles::Write(At("x.002"), "second");
        QVERIFY(QDir().mkpath(At("full")));
        QVERIFY(QFile::link("/dev/full", At("full/x")));
        TestFiles::Write(At("g.001"), "first");
        TestFiles::Write(At("g.003"), "third");
        TestFiles::Write(At("l.001"), "first");
        // The target does not exist, so l.002 is there as a link but cannot be opened.
        QVERIFY(QFile::link(At("gone"), At("l.002")));

        const Result result = Pellacorn(arguments);

        QCOMPARE(result.status, status);
        QCOMPARE(result.err, message);
        QCOMPARE(result.out, QByteArray());
        // Checked after each row: a refused command has neither overwritten a file nor begun a
        // split.
        QCOMPARE(TestFiles::Read(At("abc")), QByteArray("three"));
        QVERIFY(!QFile::exists(At("ten.bin.001")));
    }

    void helpAndVersion() {
        const Result help = Pellacorn({"--help"});
        QCOMPARE(help.status, 0);
        QVERIFY(help.out.startsWith("Usage: pellacorn split FILE [-s SIZE] [-d FOLDER]\n"));
        const Result version = Pellacorn({"--version"});
        QCOMPARE(version.status, 0);
        QCOMPARE(version.out, QByteArray("pellacorn 1.6\n"));
    }

    // Ctrl-C stops the job as the window's Cancel does: what was written stays, status 130.
    void interruptKeepsWhatWasWritten() {
        // At 1K this makes 16384 pieces, enough for the signal to arrive long before the end.
        const QByteArray bytes = TestFiles::Pattern(16 * 1024 * 1024, 3);
        TestFiles::Write(At("long.bin"), bytes);
        QProcess process;
        process.setProcessEnvironment(NoDisplay());
        process.setWorkingDirectory(work);
        process.start(PELLACORN, {"split", "long.bin", "-s", "1K"});
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(At("long.bin.0010")), 60000);
        ::kill(pid_t(process.processId()), SIGINT);
        QVERIFY(process.waitForFinished(60000));

        // 128 plus 2, the number of SIGINT, as shells report an interrupt; here the program exits
        // with it by itself.
        QCOMPARE(process.exitCode(), 130);
        QCOMPARE(process.readAllStandardError(), QByteArray());
        QByteArray written;
        for (int n = 1; QFile::exists(At("long.bin.00" + QString::number(n))); ++n)
            written += TestFiles::Read(At("long.bin.00" + QString::number(n)));
        // Ten pieces at least, as the tenth already existed at the signal and must be whole; fewer
        // than all, or the signal came too late to test anything.
        QVERIFY(written.size() >= 10 * 1024 && written.size() < bytes.size());
        // The pieces put together are an unbroken beginning of the source, with no torn piece at
        // the end.
        QCOMPARE(written, bytes.left(written.size()));
    }

    // An existing file of the joined name is replaced only by a complete join.
    void interruptedJoinLeavesTheOldFile() {
        // Four sparse pieces make a joined file of 1 GiB, which gives time to interrupt the join.
        const qint64 pieceSize = 256 * 1024 * 1024;
        for (int n = 1; n <= 4; ++n)
            TestFiles::WriteSparse(At("big.00" + QString::number(n)), pieceSize, {0}, "piece");
        const QByteArray old = "the file of the joined name";
        TestFiles::Write(At("out/big"), old);
        // The join writes to a file whose name starts with .pellacorn- in the destination folder.
        // Without QDir::Hidden the listing would leave out names that start with a dot.
        const auto hiddenFiles = [this] {
            return QDir(At("out")).entryList(QDir::Files | QDir::Hidden).filter(".pellacorn-");
        };
        QProcess process;
        process.setProcessEnvironment(NoDisplay());
        process.setWorkingDirectory(work);
        process.start(PELLACORN, {"join", "big.003", "-d", "out"});
        // Once the hidden file is there the join is under way, and the signal hits it in the
        // middle.
        QTRY_VERIFY_WITH_TIMEOUT(!hiddenFiles().isEmpty(), 60000);
        ::kill(pid_t(process.processId()), SIGINT);
        QVERIFY(process.waitForFinished(60000));

        QCOMPARE(process.exitCode(), 130);
        QCOMPARE(TestFiles::Read(At("out/big")), old);
        // The unfinished file is gone as well.
        QCOMPARE(hiddenFiles(), QStringList());
    }

    void splitWarnsOfPiecesLeftFromAnEarlierSplit() {
        // 3000 bytes at 1K give three pieces, so 004 and 005 carry on the new set without a gap.
        // 0012 does not, since 006 is missing, and the warning leaves it out.
        TestFiles::Write(At("data.bin"), TestFiles::Pattern(3000));
        for (const char* name : {"data.bin.004", "data.bin.005", "data.bin.0012"})
            TestFiles::Write(At(name), "earlier");

        const Result split = Pellacorn({"split", "data.bin", "-s", "1K"});

        QCOMPARE(split.status, 0);
        QCOMPARE(split.err, QByteArray("pellacorn: warning: 'data.bin.004' … 'data.bin.005' are "
                                       "left from an earlier split; a join would take them in.\n"));
        // The split warns, but leaves the earlier pieces as they were.
        QCOMPARE(TestFiles::Read(At("data.bin.004")), QByteArray("earlier"));
    }

    void progressLineOnlyOnATerminal() {
        TestFiles::Write(At("shown.bin"), TestFiles::Pattern(64 * 1024, 5));
        // script(1) gives the program a terminal of its own.
        const Result onTerminal =
            Run("script",
                {"-qec", QString("'%1' split shown.bin -s 16K").arg(PELLACORN), "/dev/null"}, work);
        // The -e option makes script end with the status of the command it ran.
        QCOMPARE(onTerminal.status, 0);
        // A terminal merges both streams, so the progress line turns up in script's standard
        // output.
        QVERIFY2(onTerminal.out.contains("\r100%  64.0 KiB of 64.0 KiB"), onTerminal.out);
        QVERIFY(onTerminal.out.contains("/s  0:00 left"));
        // Back to the start of the line and erase to its end: the progress line is wiped when the
        // job is done.
        QVERIFY(onTerminal.out.endsWith("\r\033[K"));
    }

    void noCommandOpensTheWindow() {
        QProcess process;
        QProcessEnvironment environment = NoDisplay();
        // Lets the window open without a display, which NoDisplay has taken away.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(environment);
        // Qt's own options alone do not count as a command.
        for (const QStringList& arguments :
             {QStringList{}, QStringList{"-platform", "offscreen"}}) {
            process.start(PELLACORN, arguments);
            QVERIFY(process.waitForStarted());
            // A terminal command would have ended at once; the window waits for its user.
            QVERIFY(!process.waitForFinished(3000));
            // The window would not end by itself, and the same QProcess can start the next round
            // only after this one has ended.
            process.kill();
            process.waitForFinished();
        }
    }
};

// Needs no display for the tests themselves: this main creates a QCoreApplication, not a GUI one.
QTEST_GUILESS_MAIN(TestTerminal)
#include "tst_Terminal.moc"
