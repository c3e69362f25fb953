/*
 * Starts the built program as a child process and checks its exit status, both output streams and
 * the files it leaves, often against what md5sum, cmp or ls gives for the same input. Before each
 * test, and each row of a data table, Qt Test calls init for a fresh work folder, then cleanup. A
 * test writes its input there, runs the program through Run or Pellacorn with relative names, and
 * reads results back through At. Tests that must signal a running job, redirect its output or keep
 * it open drive a QProcess themselves, with the same environment and folder.
 */
#include "jobs/FileCopier.h"
#include "support/ChildProcess.h"
#include "support/TestFiles.h"
#include "support/WorkFolder.h"

#include <QProcess>
#include <QtTest>
#include <csignal>
#include <sys/stat.h>

using ChildProcess::Result;

namespace {

// The environment of a machine with no display and no session bus.
QProcessEnvironment NoDisplay() {
    // Starts from the caller's environment so that PATH and the like still work and bash, md5sum
    // and the program can be found.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: a platform named there, such as offscreen, would let the window
    // open without any display, and noDisplayIsOneLine would wait on it.
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM"})
        environment.remove(name);
    // LC_ALL overrides LANG and the other LC_ variables. The C locale keeps the messages of the
    // program, md5sum and ls untranslated and in ASCII, which the byte-for-byte comparisons below
    // need.
    environment.insert("LC_ALL", "C");
    return environment;
}

} // namespace

// Runs the program itself, as a user in a terminal or a script does.
class TestTerminal : public QObject {
    Q_OBJECT

    WorkFolder work;

    // `program` run in the test's folder with no display, reading `input` when given.
    Result Run(const QString& program, const QStringList& arguments, const QString& input = {}) {
        // The child's working folder is the test's own, so "data.bin" in an argument list and
        // At("data.bin") in a check are the same file.
        return ChildProcess::Run(program, arguments, work.Path(), NoDisplay(), input);
    }
    Result Pellacorn(const QStringList& arguments) { return Run(PELLACORN, arguments); }
    QString At(const QString& name) const { return work.At(name); }

private slots:
    // A failed QVERIFY here makes Qt Test skip the test body, so no test runs in a folder that
    // could not be renewed. Several tests name the folder "out" without making it, so they count
    // on finding one after this call.
    void init() { QVERIFY(work.Renew()); }
    void cleanup() { work.Remove(); }

    void splitThenJoinGivesBackTheFile_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<qint64>("pieceSize");
        // 12 * 1024 - 100 is 12188 bytes: eleven full pieces and a last one of 924. The tenth is
        // data.bin.0010, as the number is put after "00" without being cut to a fixed width.
        QTest::newRow("twelve pieces, into two-digit numbers")
            << 12 * 1024LL - 100 << QStringList{"-s", "1K"} << 1024LL;
        // 157286400 bytes against pieces of 104857600 make two pieces, the second of 52428800.
        // With no options given, this row depends on the program's own default size.
        QTest::newRow("the 100M default") << 150 * 1024 * 1024LL << QStringList{} << 104857600LL;
        QTest::newRow("long option, lower-case unit")
            << 5000LL << QStringList{"--size=2k"} << 2048LL;
        // 5000 divides by 1000 without a rest, so there are exactly five pieces. This is the row
        // that would show an extra, empty piece at the end.
        QTest::newRow("a byte count") << 5000LL << QStringList{"-s1000"} << 1000LL;
        QTest::newRow("powers of 1000") << 5000LL << QStringList{"-s", "2KB"} << 2000LL;
        // --si is accepted as a shortened --size, with its value in the next word. The binary
        // prefix in 1KiB gives 1024, while 2KB in the row above gives 2000.
        QTest::newRow("binary prefix") << 5000LL << QStringList{"--si", "1KiB"} << 1024LL;
    }
    // Takes one file through split, join and md5. Each stage is checked against the bytes held in
    // memory, so a mistake in split cannot be hidden by a matching one in join.
    void splitThenJoinGivesBackTheFile() {
        QFETCH(qint64, size);
        QFETCH(QStringList, options);
        QFETCH(qint64, pieceSize);
        const QByteArray bytes = TestFiles::Pattern(size, 11);
        TestFiles::Write(At("data.bin"), bytes);

        const Result split = Pellacorn(QStringList{"split", "data.bin"} + options);
        QCOMPARE(split.status, 0);
        QCOMPARE(split.err, QByteArray()); // no progress line when not on a terminal
        // Division rounded up: 5000 bytes in pieces of 2048 give (5000 + 2047) / 2048 = 3.
        const qint64 pieces = (size + pieceSize - 1) / pieceSize;
        // The last piece may be short. mid stops at the end of the data, so for 5000 bytes and n =
        // 3 it yields the 904 bytes from offset 4096.
        for (qint64 n = 1; n <= pieces; ++n)
            QCOMPARE(TestFiles::Read(At("data.bin.00" + QString::number(n))),
                     bytes.mid((n - 1) * pieceSize, pieceSize));
        // The number after the last one must not exist, which an empty trailing piece would break.
        QVERIFY(!QFile::exists(At("data.bin.00" + QString::number(pieces + 1))));

        // Joining into "out" leaves the source data.bin untouched, so that both copies can be
        // compared and summed below.
        const Result join = Pellacorn({"join", "data.bin.001", "-d", "out"});
        QCOMPARE(join.status, 0);
        QCOMPARE(join.err, QByteArray());
        QCOMPARE(TestFiles::Read(At("out/data.bin")), bytes);

        const Result md5 = Pellacorn({"md5", "data.bin", "out/data.bin"});
        QCOMPARE(md5.status, 0);
        const QList<QByteArray> lines = md5.out.split('\n');
        // Two lines, each ended by a line break, split into three parts, the last of them empty.
        QCOMPARE(lines.size(), 3);
        // An MD5 digest is 32 hexadecimal digits. What follows it on the line is two blanks and
        // the name as it was given.
        QCOMPARE(lines[0].left(32), lines[1].left(32));
        QCOMPARE(lines[1].mid(32), QByteArray("  out/data.bin"));
    }

    void md5LinesAreWhatMd5sumChecks() {
        // For names with a backslash, a line break or a carriage return, md5sum escapes the
        // character and starts the line with a backslash. The blank in "with space" needs no
        // escape.
        const QStringList names{"plain.txt",   "empty",       "with space",
                                "back\\slash", "line\nbreak", "carriage\rreturn"};
        // The second file is left empty and the others get 1, 2001, 3001, 4001 and 5001 bytes,
        // each with its own pattern number.
        for (qsizetype i = 0; i < names.size(); ++i)
            TestFiles::Write(At(names[i]), TestFiles::Pattern(i == 1 ? 0 : 1000 * i + 1, i));

        const Result ours = Pellacorn(QStringList{"md5"} + names);
        // The "--" ends md5sum's options, so that whatever follows is read as a file name.
        const Result theirs = Run("md5sum", QStringList{"--"} + names);
        QCOMPARE(ours.status, 0);
        QCOMPARE(ours.out, theirs.out);
        TestFiles::Write(At("sums"), ours.out);
        // Feeds the program's own lines back to md5sum, which must be able to undo the escapes and
        // find each file.
        QCOMPARE(Run("md5sum", {"-c", "--quiet", "sums"}).status, 0);

        // A file that cannot be read is a line on standard error and a failing status; the
        // other files are still checked.
        const Result partly = Pellacorn({"md5", "missing", "plain.txt", "out"});
        QCOMPARE(partly.status, 1);
        // plain.txt is the first name in the list above, so its line is the first that md5sum
        // wrote. It must appear although "missing" came before it and a folder after it.
        QCOMPARE(partly.out, theirs.out.split('\n').constFirst() + '\n');
        QCOMPARE(partly.err, QByteArray("pellacorn: missing: No such file or directory\n"
                                        "pellacorn: out: Is a directory\n"));
    }

    // md5 -c gives md5sum -c's verdicts, counts and status on the same list.
    void md5CheckAgreesWithMd5sum_data() {
        // A row is only a checksum list and the options to read it with. No verdict is written
        // down here, since md5sum's own answer in the same run is what counts.
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QStringList>("options");
        // Entries that all match the files the test writes. A leading backslash marks a line whose
        // name holds escapes, so in the list b\\x stands for b\x and n\nl for a name with a line
        // break. The "*" before empty is md5sum's mark for binary mode.
        const QByteArray sums = "0cc175b9c0f1b6a831c399e269772661  a\n"
                                "\\92eb5ffee6ae2fec3ad71c777531578f  b\\\\x\n"
                                "\\4a8a08f09d37b73795649038408b5f33  n\\nl\n"
                                "d41d8cd98f00b204e9800998ecf8427e *empty\n"
                                "\\0cc175b9c0f1b6a831c399e269772661  c\\rr\n";
        // Each line is a different trouble: a comment, junk, a blank line, a missing file, a wrong
        // digest, capital digits with a carriage return before the line break, a digest of 31
        // digits, an escape that does not exist, and a folder.
        const QByteArray faults = "# a comment\n"
                                  "not a checksum line\n"
                                  "\n"
                                  "d41d8cd98f00b204e9800998ecf8427e  missing\n"
                                  "D41D8CD98F00B204E9800998ECF8427E  a\r\n"
                                  "0CC175B9C0F1B6A831C399E269772661  a\r\n"
                                  "0cc175b9c0f1b6a831c399e26977266  a\n"
                                  "\\0cc175b9c0f1b6a831c399e269772661  bad\\escape\n"
                                  "d41d8cd98f00b204e9800998ecf8427e  folder\n";
        // sums alone gives a list with nothing wrong, while sums + faults mixes matching lines
        // with bad ones, so that --quiet and --status have lines to hold back.
        QTest::newRow("all match") << sums << QStringList{};
        QTest::newRow("faults") << sums + faults << QStringList{};
        QTest::newRow("faults, quiet") << sums + faults << QStringList{"--quiet"};
        QTest::newRow("faults, status") << sums + faults << QStringList{"--status"};
        QTest::newRow("faults, warn") << faults << QStringList{"-w"};
        // The last of --quiet, --status and -w is the one that counts.
        QTest::newRow("status, then quiet") << sums + faults << QStringList{"--status", "--quiet"};
        QTest::newRow("quiet, then status") << sums + faults << QStringList{"--quiet", "--status"};
        QTest::newRow("status, then warn") << sums + faults << QStringList{"--status", "-w"};
        QTest::newRow("warn, then quiet") << sums + faults << QStringList{"-w", "--quiet"};
        QTest::newRow("quiet, then warn") << sums + faults << QStringList{"--quiet", "-w"};
        // A name ends at a NUL, as a path does.
        QTest::newRow("NUL in a name") << QByteArray("0cc175b9c0f1b6a831c399e269772661  a<NUL>b\n"
                                                     "92eb5ffee6ae2fec3ad71c777531578f  a<NUL>\n")
                                              .replace("<NUL>", QByteArray(1, '\0'))
                                       << QStringList{};
        QTest::newRow("quiet, all match") << sums << QStringList{"--quiet"};
        // The tagged form puts the name in brackets before the digest and can carry escapes too.
        // The last entry gives the digest of "a" for the empty file, so this row also holds a
        // mismatch.
        QTest::newRow("tagged") << QByteArray("MD5 (a) = 0cc175b9c0f1b6a831c399e269772661\n"
                                              "\\MD5 (n\\nl) = 4a8a08f09d37b73795649038408b5f33\n"
                                              "MD5 (empty) = 0cc175b9c0f1b6a831c399e269772661\n")
                                << QStringList{};
        // md5sum lets the first lines of a list settle whether one or two characters part digest
        // and name. After a line with one blank, the second blank of a later line belongs to the
        // name, so the last line here asks for " a".
        QTest::newRow("one blank") << QByteArray("0cc175b9c0f1b6a831c399e269772661 a\n"
                                                 "d41d8cd98f00b204e9800998ecf8427e\tempty\n"
                                                 "0cc175b9c0f1b6a831c399e269772661  a\n")
                                   << QStringList{};
        // The opposite order of the row above: once two separating characters are settled, a line
        // with a single blank no longer counts as well formed.
        QTest::newRow("two blanks first") << QByteArray("0cc175b9c0f1b6a831c399e269772661  a\n"
                                                        "0cc175b9c0f1b6a831c399e269772661 a\n")
                                          << QStringList{};
        // No line of this list is a checksum. That is a failure of its own in md5sum, apart from a
        // mismatch.
        QTest::newRow("nothing to check") << QByteArray("junk\n\n# only\n") << QStringList{};
        QTest::newRow("empty list") << QByteArray() << QStringList{};
        // The "-" travels among the options. The test notices it there and leaves the name of the
        // list file out.
        QTest::newRow("list on standard input") << sums << QStringList{"-"};
    }
    // Runs both programs on one list in one folder and compares status, standard output, the
    // warnings and the number of error lines.
    void md5CheckAgreesWithMd5sum() {
        QFETCH(QByteArray, list);
        QFETCH(QStringList, options);
        // These one-letter contents are what the digests in the lists belong to. c\rr holds "a" as
        // well, so its entry carries the same digest as a.
        TestFiles::Write(At("a"), "a");
        TestFiles::Write(At("b\\x"), "b");
        TestFiles::Write(At("n\nl"), "c");
        TestFiles::Write(At("empty"), "");
        TestFiles::Write(At("c\rr"), "a");
        QVERIFY(QDir().mkpath(At("folder")));
        TestFiles::Write(At("sums"), list);
        // Without "-" the list is named as the file "sums". With it, nothing is added and both
        // programs read the list from standard input.
        const QStringList arguments =
            options.contains("-") ? options : options + QStringList{"sums"};

        // Standard input is the list in every row, even when the list is named as a file, so the
        // same call serves both cases.
        const Result ours = Run(PELLACORN, QStringList{"md5", "-c"} + arguments, At("sums"));
        const Result theirs = Run("md5sum", QStringList{"-c"} + arguments, At("sums"));

        QCOMPARE(ours.status, theirs.status);
        QCOMPARE(ours.out, theirs.out);
        // The warnings and counts read alike; names in messages are quoted in our own way.
        const auto warnings = [](const Result& result) {
            QByteArrayList lines;
            // Keeps only summary and format messages. Cutting through the first ": " removes the
            // program's name, which differs, and dropping the apostrophes evens out the quoting.
            for (const QByteArray& line : result.err.split('\n'))
                if (line.contains("WARNING") || line.contains("formatted"))
                    lines << line.mid(line.indexOf(": ") + 2).replace("'", "");
            return lines;
        };
        QCOMPARE(warnings(ours), warnings(theirs));
        // Messages that the filter left out, such as those for a missing file or a folder, differ
        // in wording but must still be equal in number.
        QCOMPARE(ours.err.count('\n'), theirs.err.count('\n'));
    }

    // Two processes that share one pipe, as xargs -P2 runs them, never mix their lines: each
    // write carries whole lines.
    void md5LinesStayWholeInParallel() {
        // Makes 300 small files with long names, lets xargs spread them over two processes writing
        // to the same pipe, and looks for a line that is not one of md5sum's.
        QStringList names;
        for (int i = 0; i < 300; ++i) {
            // The name is 77 bytes, so an output line is 32 + 2 + 77 + 1 = 112 bytes and a batch
            // of 40 is 4480. Linux keeps a pipe write whole only up to 4096 bytes, so a batch
            // cannot go out in one such write and has to be parted at a line's end.
            names << QString("%1-a-name-long-enough-for-many-lines-to-cross-each-block-of-the-pipe-"
                             "%1.bin")
                         .arg(i, 3, 10, QChar('0'));
            TestFiles::Write(At(names.constLast()), QByteArray::number(i));
        }
        TestFiles::Write(At("names"), names.join('\n').toUtf8() + '\n');
        const Result theirs = Run("md5sum", names);
        // The two processes finish in no fixed order, so both outputs are sorted by line before
        // they are compared. The empty part after the last line break is in both lists.
        QByteArrayList expected = theirs.out.split('\n');
        std::sort(expected.begin(), expected.end());
        // With -d '\n' xargs takes each line as one name. 300 names in batches of 40 make eight
        // runs of the program, at most two of them at a time.
        const QString parallel =
            QString("xargs -d '\\n' -P2 -n 40 '%1' md5 < names").arg(PELLACORN);
        // Whether two writes collide is a matter of timing, so one good run proves little.
        for (int run = 1; run <= 20; ++run) {
            const Result ours = Run("bash", {"-c", parallel});
            // xargs fails if a run of its command fails, so zero covers all eight batches.
            QCOMPARE(ours.status, 0);
            QByteArrayList lines = ours.out.split('\n');
            std::sort(lines.begin(), lines.end());
            QVERIFY2(lines == expected, qPrintable(QString("run %1").arg(run)));
        }
    }

    // A name is the bytes that the shell passes, valid in no encoding or in another: it splits,
    // joins back byte-exact, and md5's lines name it so that md5sum -c finds it.
    void namesAreTheSystemsBytes_data() {
        // The names are kept as shell source in plain ASCII and bash makes the bytes from it. A
        // QString argument could not carry a byte sequence that is valid in no encoding.
        QTest::addColumn<QString>("name"); // as a bash $'...' word
        // The byte 377 in octal, 0xFF, never occurs in UTF-8.
        QTest::newRow("invalid UTF-8") << "$'bad\\377name'";
        QTest::newRow("Latin-1") << "$'caf\\351'";
        // Once bash has read the escapes, the name holds a real line break and a single backslash.
        // These are the characters that md5 lines have to escape.
        QTest::newRow("line break and backslash") << "$'line\\nbreak\\\\x'";
    }
    void namesAreTheSystemsBytes() {
        QFETCH(QString, name);
        // set -e ends the script at the first step that fails, so a status of 0 vouches for each
        // step. Only the last command is meant to fail, and its "||" both keeps the script going
        // and prints the status. 2500 bytes at 1K make three pieces, and the join is started from
        // the second to show that any piece can stand for the set.
        const QString script = QString(R"(set -e
            p='%1'; n=%2
            head -c 2500 /dev/urandom > "$n"
            "$p" split -s 1K "$n"
            "$p" join "$n.002" -d out
            cmp "$n" "out/$n"
            "$p" md5 "$n" "out/$n" > sums
            md5sum "$n" "out/$n" | cmp - sums
            md5sum -c --quiet sums
            "$p" md5 -c sums
            "$p" md5 "$n.0" || echo "status $?")")
                                   .arg(PELLACORN, name);
        const Result result = Run("bash", {"-c", script});
        QCOMPARE(result.status, 0);
        const Result verdict = Run("bash", {"-c", "md5sum -c sums"});
        // The earlier steps print nothing, so the output is the verdicts of "md5 -c" followed by
        // the echoed status. The verdicts must read as md5sum words them for the same list.
        QCOMPARE(result.out, verdict.out + "status 1\n");
        // The missing name is quoted as coreutils' ls quotes it in its own message.
        Result ls = Run("bash", {"-c", "ls -d " + name + ".0"});
        // Only the part before the quoted name differs between the two messages. As standard error
        // holds nothing else, this also shows that split and join gave no warning.
        QCOMPARE(result.err, ls.err.replace("ls: cannot access ", "pellacorn: "));
    }

    // Pipes, devices and standard input are read as md5sum reads them.
    void md5ReadsStreams() {
        TestFiles::Write(At("plain"), "plain bytes");
        // A FIFO has no bytes until someone writes to it, and opening it waits for the other side.
        // That is why its writer is put in the background in the commands below.
        QVERIFY(::mkfifo(QFile::encodeName(At("fifo")).constData(), 0600) == 0);
        // The redirection from <(printf 'again') is applied after the pipe, so "-" reads "again"
        // and not "piped". /dev/stdin comes later in the same command, when that input has already
        // been read. Both programs get the same command text, so even the /dev/fd names in their
        // lines agree.
        const QString commands = "printf 'piped' | %1 - plain /dev/null <(printf substituted) "
                                 "/dev/stdin < <(printf 'again'); printf fed > fifo & %1 fifo";
        const Result ours = Run("bash", {"-c", commands.arg(QString("'%1' md5").arg(PELLACORN))});
        const Result theirs = Run("bash", {"-c", commands.arg("md5sum")});
        QCOMPARE(ours.status, 0);
        QCOMPARE(ours.err, QByteArray());
        QCOMPARE(ours.out, theirs.out);
        // Five operands in the first command and one in the second give six lines.
        QCOMPARE(ours.out.count('\n'), 6);
    }

    // Each row is one refused command with its exact message. Status 1 means that the work could
    // not be done; status 2 means that the command line itself was wrong.
    void errorsSayWhatAndWhy_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("message"); // the first line on standard error
        // Ends the message of the rows with status 2 and is absent from those with status 1.
        const QByteArray help = "Try 'pellacorn --help' for more information.\n";
        QTest::newRow("missing file") << QStringList{"split", "nothing.bin"} << 1
                                      << QByteArray("pellacorn: cannot open 'nothing.bin': No "
                                                    "such file or directory\n");
        QTest::newRow("a folder to split")
            << QStringList{"split", "out"} << 1
            << QByteArray("pellacorn: cannot open 'out': Is a directory\n");
        // ten.bin has 10 bytes and the piece size is 1024, so a split would only make a copy.
        QTest::newRow("piece not below the file")
            << QStringList{"split", "ten.bin", "-s", "1K"} << 1
            << QByteArray("pellacorn: cannot split 'ten.bin': it is not larger than one piece\n");
        QTest::newRow("folder missing")
            << QStringList{"split", "ten.bin", "-d", "nowhere"} << 1
            << QByteArray("pellacorn: cannot use folder 'nowhere': No such file or directory\n");
        QTest::newRow("piece missing")
            << QStringList{"join", "gone.001"} << 1
            << QByteArray("pellacorn: cannot open 'gone.001': No such file or directory\n");
        QTest::newRow("no piece")
            << QStringList{"join", "ten.bin"} << 2
            << QByteArray(
                   "pellacorn: 'ten.bin' is not a piece of a set (NAME.001, NAME.002, ...)\n") +
                   help;
        // Only g.001 and g.003 exist. The join must name the number that is missing and not take
        // g.001 for a complete set.
        QTest::newRow("a gap in the set")
            << QStringList{"join", "g.001"} << 1
            << QByteArray("pellacorn: cannot open 'g.002': missing, while 'g.003' is there\n");
        // An escape character printed raw would act on the terminal, here by changing its colour.
        // The message must show it in the shell's $'\033' form.
        QTest::newRow("a gap in a set named with an escape sequence")
            << QStringList{"join", "e\033[31m.001"} << 1
            << QByteArray("pellacorn: cannot open 'e'$'\\033''[31m.002': missing, while "
                          "'e'$'\\033''[31m.003' is there\n");
        // l.002 is there as a link whose target is not, which calls for another message than a
        // piece that does not exist.
        QTest::newRow("a link to nothing in the set")
            << QStringList{"join", "l.001"} << 1
            << QByteArray("pellacorn: cannot open 'l.002': a symbolic link to nothing\n");
        // self/x is a link to x.001. Writing the joined file through it would overwrite the first
        // piece while it is still to be read.
        QTest::newRow("joined file would be its own piece")
            << QStringList{"join", "x.001", "-d", "self"} << 1
            << QByteArray("pellacorn: cannot create 'self/x': it is one of the pieces being "
                          "joined\n");
        // full/x is a link to /dev/full, where each write fails for lack of space, so a full disk
        // needs no real one.
        QTest::newRow("full disk")
            << QStringList{"join", "x.001", "-d", "full"} << 1
            << QByteArray("pellacorn: cannot write 'full/x': No space left on device\n");
        // Zero in several spellings, with a sign or a unit, and a negative size. These are read as
        // numbers and refused for their value, not as malformed text.
        for (const char* size : {"0", "0K", "-1K", "0M", "-0", "0GB", "+000"})
            QTest::addRow("size %s", size) << QStringList{"split", "ten.bin", "-s", size} << 2
                                           << QByteArray("pellacorn: invalid size '") + size +
                                                  "': the piece size must be above zero\n" + help;
        // 8589934592G is 2^33 * 2^30 = 2^63, one more than a signed 64-bit number can hold, so the
        // multiplication by the unit has to be checked. The second value is the same number in
        // bytes, and the third is already too long before its unit counts.
        for (const char* size : {"8589934592G", "9223372036854775808", "99999999999999999999K"})
            QTest::addRow("size %s", size)
                << QStringList{"split", "ten.bin", "-s", size} << 2
                << QByteArray("pellacorn: invalid size '") + size + "': it is too large\n" + help;
        // Text that is no size: an unknown unit, a fraction, a unit without a number, a blank
        // before the unit, a letter too many.
        for (const char* size : {"7X", "1.5M", "M", "1 K", "1KiBB", ""})
            QTest::addRow("size '%s'", size)
                << QStringList{"split", "ten.bin", "-s", size} << 2
                << QByteArray("pellacorn: invalid size '") + size +
                       "': give a whole number of bytes, with K, M or G for powers of 1024 or "
                       "KB, MB or GB for powers of 1000, such as 700M\n" +
                       help;
        // Accepted sizes, each too large for a file of ten bytes; 4294967297 is 1 where a size
        // is cut to 32 bits.
        for (const char* size :
             {"10", "1G", "8G", "1gb", "1MiB", "4294967297", "9223372036854775807"})
            QTest::addRow("size %s", size)
                << QStringList{"split", "ten.bin", "-s", size} << 1
                << QByteArray("pellacorn: cannot split 'ten.bin': it is not larger than one "
                              "piece\n");
        QTest::newRow("empty folder")
            << QStringList{"split", "ten.bin", "-d", ""} << 2
            << QByteArray("pellacorn: the folder of --destination is empty; leave the option out "
                          "to write beside the file\n") +
                   help;
        QTest::newRow("empty folder for join")
            << QStringList{"join", "x.001", "--destination="} << 2
            << QByteArray("pellacorn: the folder of --destination is empty; leave the option out "
                          "to write beside the file\n") +
                   help;
        QTest::newRow("name with a line break")
            << QStringList{"join", "no\nsuch.001"} << 1
            << QByteArray("pellacorn: cannot open 'no'$'\\n''such.001': No such file or "
                          "directory\n");
        // The two control characters must come out as \033 and \a within $'...'. Raw, this name
        // would set the title of the terminal's window.
        QTest::newRow("name with an escape sequence")
            << QStringList{"md5", "\x1b]0;title\x07"} << 1
            << QByteArray("pellacorn: ''$'\\033'']0;title'$'\\a': No such file or directory\n");
        // -s belongs to split, and before a command's name there is no command it could belong to.
        QTest::newRow("option before the command")
            << QStringList{"-s", "4K", "split", "ten.bin"} << 2
            << QByteArray("pellacorn: unknown option '-s'\n") + help;
        QTest::newRow("misspelt option alone")
            << QStringList{"--versoin"} << 2
            << QByteArray("pellacorn: unknown option '--versoin'\n") + help;
        QTest::newRow("-v alone") << QStringList{"-v"} << 2
                                  << QByteArray("pellacorn: unknown option '-v'\n") + help;
        QTest::newRow("check option without -c")
            << QStringList{"md5", "--status", "ten.bin"} << 2
            << QByteArray("pellacorn: the --status option is meaningful only when verifying "
                          "checksums\n") +
                   help;
        QTest::newRow("unknown option holding an escape sequence")
            << QStringList{"split", "--\x1b[31mred", "ten.bin"} << 2
            << QByteArray("pellacorn: unknown option '--'$'\\033''[31mred' for split\n") + help;
        QTest::newRow("unknown short option that is a control character")
            << QStringList{"md5", "-\x07"} << 2
            << QByteArray("pellacorn: unknown option '-'$'\\a' for md5\n") + help;
        // The message names the option without its value, so "=1K" is missing from it.
        QTest::newRow("misspelt long option")
            << QStringList{"split", "--sise=1K", "ten.bin"} << 2
            << QByteArray("pellacorn: unknown option '--sise' for split\n") + help;
        // A file named like the command, in the working folder, is no file for the window.
        QTest::newRow("no file") << QStringList{"split"} << 2
                                 << QByteArray("pellacorn: missing file operand\n") + help;
        QTest::newRow("two files") << QStringList{"join", "x.001", "x.002"} << 2
                                   << QByteArray("pellacorn: extra operand 'x.002'\n") + help;
        QTest::newRow("option of another command")
            << QStringList{"join", "x.001", "-s", "1K"} << 2
            << QByteArray("pellacorn: unknown option '-s' for join\n") + help;
        // -d is reported under its long name.
        QTest::newRow("option without its value")
            << QStringList{"split", "ten.bin", "-d"} << 2
            << QByteArray("pellacorn: option '--destination' needs a value\n") + help;
    }
    // Sets the same scene for each row, so that a row consists of a command line and its outcome
    // only.
    void errorsSayWhatAndWhy() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, message);
        TestFiles::Write(At("ten.bin"), "0123456789");
        // A file with the command's own name, so that "split" given alone could be mistaken for a
        // file to open. It must still be read as the command without an operand.
        TestFiles::Write(At("split"), "a file named like a command");
        TestFiles::Write(At("abc"), "three");
        TestFiles::Write(At("ab1"), "the first piece of abc's set");
        TestFiles::Write(At("x.001"), "first");
        TestFiles::Write(At("x.002"), "last");
        QVERIFY(QDir().mkpath(At("full")));
        QVERIFY(QFile::link("/dev/full", At("full/x")));
        QVERIFY(QDir().mkpath(At("self")));
        QVERIFY(QFile::link(At("x.001"), At("self/x")));
        TestFiles::Write(At("g.001"), "first");
        TestFiles::Write(At("g.003"), "third");
        TestFiles::Write(At("e\033[31m.001"), "first");
        TestFiles::Write(At("e\033[31m.003"), "third");
        TestFiles::Write(At("l.001"), "first");
        // "gone" is never made, so the link leads nowhere.
        QVERIFY(QFile::link(At("gone"), At("l.002")));

        const Result result = Pellacorn(arguments);

        QCOMPARE(result.status, status);
        // The whole of standard error is compared, so a second message or a missing help line
        // fails the row.
        QCOMPARE(result.err, message);
        QCOMPARE(result.out, QByteArray());
        // A refused command must leave other files as they were and must not have begun a piece.
        QCOMPARE(TestFiles::Read(At("abc")), QByteArray("three"));
        QVERIFY(!QFile::exists(At("ten.bin.001")));
    }

    // The absent text is an option that belongs to another command, which catches a help that
    // lists everything for everyone.
    void helpAndVersion_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("firstLine");
        QTest::addColumn<QByteArray>("absent"); // what this help must not offer
        QTest::newRow("program") << QStringList{"--help"}
                                 << QByteArray("Usage: pellacorn COMMAND [OPTION]... FILE...")
                                 << QByteArray("--bogus");
        // The blank after "--check" matters: split has a --checksum option, whose help would
        // otherwise match.
        QTest::newRow("split") << QStringList{"split", "--help"}
                               << QByteArray("Usage: pellacorn split [OPTION]... FILE")
                               << QByteArray("--check ");
        QTest::newRow("join") << QStringList{"join", "-h"}
                              << QByteArray("Usage: pellacorn join [OPTION]... PIECE")
                              << QByteArray("--size");
        // x does not exist, yet the status is 0: a request for help wins over the operands before
        // it.
        QTest::newRow("md5") << QStringList{"md5", "x", "--help"}
                             << QByteArray("Usage: pellacorn md5 [OPTION]... [FILE]...")
                             << QByteArray("--destination");
        // The version is compared literally, so this row has to change together with the program's
        // version.
        QTest::newRow("version") << QStringList{"--version"} << QByteArray("pellacorn 1.6")
                                 << QByteArray("Usage");
    }
    void helpAndVersion() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, firstLine);
        QFETCH(QByteArray, absent);
        const Result result = Pellacorn(arguments);
        QCOMPARE(result.status, 0);
        QCOMPARE(result.err, QByteArray());
        QCOMPARE(result.out.split('\n').constFirst(), firstLine);
        QVERIFY(!result.out.contains(absent));
    }

    // Standard output that cannot be written is an error, whatever the command wrote.
    void failedOutputIsReported_data() {
        // The rows cover text that the program prints by itself and the lines of a running
        // command, here the names that "split -v" prints.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("message");
        const QByteArray withReason = "pellacorn: write error: No space left on device\n";
        for (const QStringList& arguments :
             {QStringList{"--help"}, QStringList{"--version"}, QStringList{"split", "--help"},
              QStringList{"split", "-v", "-s", "4", "ten.bin"}})
            QTest::newRow(qPrintable(arguments.join(' '))) << arguments << withReason;
        // md5 words it as md5sum does.
        for (const QStringList& arguments :
             {QStringList{"md5", "ten.bin"}, QStringList{"md5", "-c", "sums"}})
            QTest::newRow(qPrintable(arguments.join(' ')))
                << arguments << QByteArray("pellacorn: write error\n");
    }
    void failedOutputIsReported() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, message);
        TestFiles::Write(At("ten.bin"), "0123456789");
        // The digest is the right one for ten.bin, so the check itself succeeds and status 1 can
        // only come from the failed output.
        TestFiles::Write(At("sums"), "781e5e245d69b566979b86e28d23f2c7  ten.bin\n");
        QProcess process;
        process.setProcessEnvironment(NoDisplay());
        process.setWorkingDirectory(work.Path());
        // Writes to /dev/full fail with "No space left on device". The output has to go straight
        // to that device, so this test sets up its own process.
        process.setStandardOutputFile("/dev/full");
        process.start(PELLACORN, arguments);
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(process.readAllStandardError(), message);
    }

    // Ctrl-C stops the job as the window's Cancel does: what was written stays, status 130.
    void interruptKeepsWhatWasWritten_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("pieceSize");
        QTest::addColumn<QString>("seen"); // the piece whose bytes show the split is under way
        // 16 MiB in pieces of 1K are 16384 files. When the tenth holds bytes, the split is under
        // way with thousands still to come.
        QTest::newRow("between 1K pieces") << 16LL * 1024 * 1024 << "1K"
                                           << "long.bin.0010";
        // Sparse, with a marker every in-kernel copy, so that a misplaced copy shows.
        QTest::newRow("inside a 3G piece") << (4LL << 30) << "3G"
                                           << "long.bin.001";
    }
    void interruptKeepsWhatWasWritten() {
        QFETCH(qint64, size);
        QFETCH(QString, pieceSize);
        QFETCH(QString, seen);
        const QString source = At("long.bin");
        QList<qint64> markers;
        // Markers are 100 bytes long and start at 1000, one KernelCopyStep apart. Stopping 100
        // bytes before the end keeps the last one inside the file.
        for (qint64 at = 1000; at < size - 100; at += KernelCopyStep)
            markers << at;
        // A sparse file of 4 GiB takes hardly any room on the disk, and its holes read as zeros.
        TestFiles::WriteSparse(source, size, markers, TestFiles::Pattern(100, 3));
        // A failing QVERIFY or QCOMPARE returns from the function, and the guard removes the large
        // files even then. It is declared before the process, so the process is destroyed first
        // and its destructor ends a split that still runs; no piece can appear after the removal.
        const auto removePieces = qScopeGuard([this] {
            for (const QString& name : QDir(work.Path()).entryList({"long.bin*"}))
                QFile::remove(At(name));
        });
        QProcess process;
        process.setProcessEnvironment(NoDisplay());
        process.setWorkingDirectory(work.Path());
        process.start(PELLACORN, {"split", "long.bin", "-s", pieceSize});
        // Waits for bytes in the chosen piece and not for a fixed time, since a signal sent too
        // early would find nothing written.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(At(seen)).size() > 0, 60000);
        ::kill(pid_t(process.processId()), SIGINT);
        QVERIFY(process.waitForFinished(60000));

        // 128 plus the signal's number, here 2 for SIGINT, as a shell reports it.
        QCOMPARE(process.exitCode(), 130);
        // A piece that the interrupt stopped short is named; between pieces, there is none.
        const QByteArray warning = process.readAllStandardError();
        // Which piece is hit depends on timing, so the number is left open. The anchors leave room
        // for this one line and nothing else.
        static const QRegularExpression cutShort(
            "^pellacorn: warning: 'long\\.bin\\.00\\d+' was left cut short\\.\n$");
        QVERIFY2(warning.isEmpty() || cutShort.match(QString::fromUtf8(warning)).hasMatch(),
                 warning);
        // The 3G piece is the first, and the signal comes as soon as it holds bytes, so in this
        // row the warning is certain.
        if (pieceSize == "3G")
            QCOMPARE(warning,
                     QByteArray("pellacorn: warning: 'long.bin.001' was left cut short.\n"));
        // The source stays open across the pieces, and its read position runs on from one to the
        // next. Each piece is thus compared with the part of the source that belongs to it.
        QFile whole(source);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        qint64 written = 0;
        // Goes by number and stops at the first one missing, so only pieces without a gap are
        // counted.
        for (int n = 1; QFile::exists(At("long.bin.00" + QString::number(n))); ++n) {
            QFile piece(At("long.bin.00" + QString::number(n)));
            QVERIFY(piece.open(QIODevice::ReadOnly));
            while (!piece.atEnd()) {
                const QByteArray bytes = piece.read(KernelCopyStep);
                QCOMPARE(bytes, whole.read(bytes.size()));
                written += bytes.size();
            }
        }
        // Less than the whole shows that the signal really stopped the split and did not arrive
        // after its end.
        QVERIFY(written > 0 && written < size);
    }

    // An existing file of the joined name is replaced only by a complete join: a signal that
    // stops the join leaves it as it was, and no new file behind, even when it allows no
    // clean-up at all.
    void stoppedJoinLeavesTheOldFile_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("status"); // -1: killed
        // The statuses are 128 plus the signal's number: 2, 15 and 1 give 130, 143 and 129.
        // SIGKILL cannot be caught, so there the process has no status of its own.
        QTest::newRow("Ctrl-C") << int(SIGINT) << 130;
        QTest::newRow("TERM") << int(SIGTERM) << 143;
        QTest::newRow("HUP") << int(SIGHUP) << 129;
        QTest::newRow("KILL") << int(SIGKILL) << -1;
    }
    void stoppedJoinLeavesTheOldFile() {
        QFETCH(int, signal);
        QFETCH(int, status);
        // Four such pieces make 1 GiB, enough for the join to be still at work when the signal
        // comes. They are sparse, with five bytes at the start of each.
        const qint64 pieceSize = 256 * 1024 * 1024;
        for (int n = 1; n <= 4; ++n)
            TestFiles::WriteSparse(At("big.00" + QString::number(n)), pieceSize, {0}, "piece");
        const QByteArray old = "the file of the joined name";
        TestFiles::Write(At("out/big"), old);
        QProcess process;
        process.setProcessEnvironment(NoDisplay());
        process.setWorkingDirectory(work.Path());
        process.start(PELLACORN, {"join", "big.003", "-d", "out"});
        QVERIFY(process.waitForStarted());
        // The join is writing once it holds a new file in the destination folder.
        const QDir descriptors("/proc/" + QString::number(process.processId()) + "/fd");
        const auto writing = [&] {
            // QDir::System keeps links in the listing whose target is not an existing path, as is
            // the case for an open file without a name.
            for (const QString& fd : descriptors.entryList(QDir::AllEntries | QDir::System))
                if (QFile::symLinkTarget(descriptors.filePath(fd)).startsWith(At("out/")) &&
                    !QFile::symLinkTarget(descriptors.filePath(fd)).endsWith("/big"))
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(writing(), 60000);
        // Had the join ended by now, the signal would test nothing.
        QCOMPARE(process.state(), QProcess::Running);
        // kill with a process id of 0 signals the whole process group of the caller, which would
        // include this test.
        QVERIFY(process.processId() > 0);
        ::kill(pid_t(process.processId()), signal);
        QVERIFY(process.waitForFinished(60000));

        if (status >= 0) {
            QCOMPARE(process.exitStatus(), QProcess::NormalExit);
            QCOMPARE(process.exitCode(), status);
        } else {
            // QProcess reports a process ended by a signal that it did not handle as a crash.
            QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        }
        QCOMPARE(TestFiles::Read(At("out/big")), old);
        // Hidden and system entries are listed too, so a half-written file left under a hidden
        // name would be found.
        QCOMPARE(QDir(At("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                           QDir::NoDotAndDotDot),
                 QStringList{"big"});
    }

    // Joined by a user who may not give the file back to its owner: it keeps the group that the
    // user belongs to and its permission bits, but no set-user-id bit of an owner it lost.
    void replacedFileOfAnotherUser() {
        // Only root may give a file to another user and then start a program as a third one.
        if (::geteuid() != 0)
            QSKIP("needs root to act as two other users");
        const uint owner = 4242;
        const uint joiner = 4343;
        // The joiner owns none of these folders, so they are opened to everyone. Otherwise it
        // could neither reach the pieces nor put a file into "out".
        for (const QString& folder : {work.SuitePath(), work.Path(), At("out")})
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        TestFiles::Write(At("x.001"), "first ");
        TestFiles::Write(At("x.002"), "second");
        TestFiles::Write(At("out/x"), "old");
        const QByteArray target = QFile::encodeName(At("out/x"));
        // The owner is changed before the mode, because a change of owner may clear the
        // set-user-id bit.
        QCOMPARE(::chown(target.constData(), owner, owner), 0);
        // 04666 is the set-user-id bit together with read and write for all. The joined file must
        // come out as 0666.
        QCOMPARE(::chmod(target.constData(), 04666), 0);

        // The joiner runs under its own user and group, 4343, with 4242 as an additional group. A
        // file's owner may hand it to a group that he belongs to, so the group can be kept
        // although the user cannot.
        const Result join =
            Run("setpriv",
                {"--reuid", QString::number(joiner), "--regid", QString::number(joiner), "--groups",
                 QString::number(owner), "--", PELLACORN, "join", "x.001", "-d", "out"});

        // The pieces were written by hand, without a checksum list, so the warning is expected
        // here and is no failure.
        QCOMPARE(join.err, QByteArray("pellacorn: warning: The joined file could not be checked: "
                                      "there is no 'x.md5' beside the pieces.\n"));
        QCOMPARE(join.status, 0);
        QCOMPARE(TestFiles::Read(At("out/x")), QByteArray("first second"));
        struct stat info {};
        QCOMPARE(::stat(target.constData(), &info), 0);
        QCOMPARE(uint(info.st_uid), joiner);
        QCOMPARE(uint(info.st_gid), owner);
        QCOMPARE(info.st_mode & 07777, mode_t(0666));
    }

    // The warnings say what a join of the new set does with the pieces: beside its checksum
    // list, which does not name them, it refuses the set; without one, it takes those right
    // after the new ones in.
    void splitWarnsOfPiecesLeftFromAnEarlierSplit() {
        // 3000 bytes at 1K make pieces 001 to 003. The old 004 and 005 follow on directly, while
        // 0012 stands alone after the missing 006 to 011, so the two cases get a warning each.
        TestFiles::Write(At("data.bin"), TestFiles::Pattern(3000));
        for (const char* name : {"data.bin.004", "data.bin.005", "data.bin.0012"})
            TestFiles::Write(At(name), "earlier");
        const QByteArray beyondGap = "pellacorn: warning: 'data.bin.0012' is left from an earlier "
                                     "split beyond a gap; a join of this set refuses it.\n";

        const Result split = Pellacorn({"split", "data.bin", "-s", "1K"});

        QCOMPARE(split.status, 0);
        // In ASCII where the locale has no "…", as in the C locale of these runs.
        QCOMPARE(split.err, "pellacorn: warning: 'data.bin.004' ... 'data.bin.005' are left from "
                            "an earlier split; a join of this set refuses them, as the set's "
                            "checksum list does not name them.\n" +
                                beyondGap);
        QCOMPARE(TestFiles::Read(At("data.bin.004")), QByteArray("earlier"));
        // Past the gap, the join refuses the pieces right after the new ones.
        QVERIFY(QFile::rename(At("data.bin.0012"), At("set aside")));
        // With 0012 in place the join would already stop at the gap. Renamed, it lets the join get
        // as far as 004, which the list does not name.
        const Result join = Pellacorn({"join", "data.bin.001", "-d", "out"});
        QCOMPARE(join.err, QByteArray("pellacorn: 'data.bin.004': 'data.bin.md5' does not list "
                                      "it; it is not a piece of the split that wrote "
                                      "'data.bin.md5'\n"));
        QCOMPARE(join.status, 1);
        // Put back so that the second split meets the same leftovers and gives the same second
        // warning.
        QVERIFY(QFile::rename(At("set aside"), At("data.bin.0012")));

        QProcessEnvironment utf8 = NoDisplay();
        // Replaces the C locale set by NoDisplay. In UTF-8 the range is written with "…", which is
        // not ASCII.
        utf8.insert("LC_ALL", "C.UTF-8");
        // Without a checksum list nothing tells the old pieces from the new ones, so the warning
        // changes from a refusal to taking them in.
        const Result again = ChildProcess::Run(
            PELLACORN, {"split", "data.bin", "-s", "1K", "--no-checksum"}, work.Path(), utf8);
        QCOMPARE(again.err, "pellacorn: warning: 'data.bin.004' … 'data.bin.005' are left from an "
                            "earlier split; a join would take them in.\n" +
                                beyondGap);
    }

    // Every split writes its checksum list, unless told not to; md5sum checks the pieces and
    // the joined file with it, and a join checks what it reads and writes.
    void setCarriesItsChecksum_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("listed");
        QTest::newRow("by default") << QStringList{} << true;
        QTest::newRow("-m") << QStringList{"-m"} << true;
        QTest::newRow("--no-checksum") << QStringList{"--no-checksum"} << false;
        // Of two options that contradict each other the later one wins, as among the options of
        // md5 -c.
        QTest::newRow("the last one given counts")
            << QStringList{"--no-checksum", "--checksum"} << true;
    }
    void setCarriesItsChecksum() {
        QFETCH(QStringList, options);
        QFETCH(bool, listed);
        // 300000 bytes at 102400 make three pieces, the last of 95200 bytes.
        const QByteArray bytes = TestFiles::Pattern(300000, 8);
        TestFiles::Write(At("data.bin"), bytes);
        QVERIFY(QDir().mkpath(At("again")));

        const Result split = Pellacorn(QStringList{"split", "data.bin", "-s", "100K"} + options);
        QCOMPARE(split.status, 0);
        QCOMPARE(split.err, QByteArray());
        QCOMPARE(QFile::exists(At("data.bin.md5")), listed);
        const Result join = Pellacorn({"join", "-v", "data.bin.001", "-d", "out"});
        QCOMPARE(join.status, 0);
        QCOMPARE(TestFiles::Read(At("out/data.bin")), bytes);
        // Without a list the join still succeeds, but it has to say that nothing was checked. The
        // steps after this need the list, so the row ends here.
        if (!listed) {
            QCOMPARE(join.out, QByteArray("creating file 'out/data.bin'\n"));
            QCOMPARE(join.err, QByteArray("pellacorn: warning: The joined file could not be "
                                          "checked: there is no 'data.bin.md5' beside the "
                                          "pieces.\n"));
            return;
        }
        // The order in which the list names them: the pieces first, then the whole file. The list
        // must equal md5sum's output for these names byte for byte.
        const QStringList names{"data.bin.001", "data.bin.002", "data.bin.003", "data.bin"};
        QCOMPARE(TestFiles::Read(At("data.bin.md5")), Run("md5sum", names).out);
        QCOMPARE(join.out, QByteArray("creating file 'out/data.bin'\n"
                                      "'data.bin': matches 'data.bin.md5'\n"));
        QCOMPARE(join.err, QByteArray());
        // The list also names the whole file. With that gone, --ignore-missing shows that someone
        // who has only the pieces can still check them.
        QVERIFY(QFile::remove(At("data.bin")));
        QCOMPARE(Run("md5sum", {"-c", "--ignore-missing", "data.bin.md5"}).out,
                 QByteArray("data.bin.001: OK\ndata.bin.002: OK\ndata.bin.003: OK\n"));

        QByteArray piece = TestFiles::Read(At("data.bin.002"));
        // Taken before the piece is altered, as this is the digest that the list still holds.
        const QByteArray wanted = Run("md5sum", {"data.bin.002"}).out.left(32);
        // Flips one bit and leaves the length alone, so only the checksum can give the change
        // away.
        piece[5] = char(piece[5] ^ 0x20);
        TestFiles::Write(At("data.bin.002"), piece);
        const QByteArray found = Run("md5sum", {"data.bin.002"}).out.left(32);
        // An older file of the joined name must survive the refused join, and the message has to
        // say so.
        TestFiles::Write(At("again/data.bin"), "kept");
        const Result altered = Pellacorn({"join", "data.bin.001", "-d", "again"});
        QCOMPARE(altered.status, 1);
        QCOMPARE(altered.err, "pellacorn: 'data.bin.002': it does not match 'data.bin.md5': its "
                              "MD5 is " +
                                  found + ", while 'data.bin.md5' gives " + wanted +
                                  "\npellacorn: warning: 'again/data.bin' keeps the bytes it "
                                  "had.\n");
        QCOMPARE(TestFiles::Read(At("again/data.bin")), QByteArray("kept"));
    }

    // A split stopped by a signal leaves a list that says so, and the join of what it left is
    // refused before anything is written.
    void interruptedSplitIsNotJoined() {
        // 64 MiB at 1K would make 65536 pieces, so the split is far from its end when the tenth
        // has bytes.
        TestFiles::WriteSparse(At("long.bin"), 64LL * 1024 * 1024, {0}, "start");
        QProcess process;
        process.setProcessEnvironment(NoDisplay());
        process.setWorkingDirectory(work.Path());
        process.start(PELLACORN, {"split", "long.bin", "-s", "1K"});
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(At("long.bin.0010")).size() > 0, 60000);
        ::kill(pid_t(process.processId()), SIGTERM);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 143);

        const Result join = Pellacorn({"join", "long.bin.001", "-d", "out"});
        QCOMPARE(join.status, 1);
        // How many pieces were finished depends on timing, so only the start of the message is
        // compared.
        QVERIFY2(join.err.startsWith("pellacorn: 'long.bin.md5': the split that wrote it did not "
                                     "finish: it lists the pieces up to 'long.bin.00"),
                 join.err);
        // Empty even with hidden files listed: the join refused before it began a file.
        QCOMPARE(QDir(At("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    // A set of another shape than a split makes is refused, unless any sizes are asked for.
    void joinTakesOnlyTheShapeOfASplit() {
        // The pieces hold 11 and 21 bytes. In a split only the last piece may differ in size from
        // the first, and only by being smaller.
        TestFiles::Write(At("hand.001"), "first piece");
        TestFiles::Write(At("hand.002"), "a longer second piece");
        QVERIFY(QDir().mkpath(At("out")));

        const Result refused = Pellacorn({"join", "hand.001", "-d", "out"});
        QCOMPARE(refused.status, 1);
        QCOMPARE(refused.err, QByteArray("pellacorn: cannot read 'hand.002': it holds 21 bytes, "
                                         "while the first piece holds 11; a split makes pieces of "
                                         "one size and a last one no larger\n"));
        QVERIFY(!QFile::exists(At("out/hand")));
        QCOMPARE(Pellacorn({"join", "--any-sizes", "hand.001", "-d", "out"}).status, 0);
        QCOMPARE(TestFiles::Read(At("out/hand")), QByteArray("first piecea longer second piece"));
    }

    void progressLineOnlyOnATerminal() {
        // One piece of nearly the whole file, three in-kernel copies long: a line that moved only
        // when a piece ended would read 100% at its first showing.
        const qint64 size = 3 * KernelCopyStep;
        // 48 MiB are split into pieces of size - 1, that is one large piece and one of a single
        // byte. The "48.0 MiB" expected below rests on a KernelCopyStep of 16 MiB.
        TestFiles::Write(At("shown.bin"), TestFiles::Pattern(size, 5));
        // script(1) gives the program a terminal of its own.
        const Result onTerminal = Run(
            "script", {"-qec", QString("'%1' split shown.bin -s %2").arg(PELLACORN).arg(size - 1),
                       "/dev/null"});
        // The -e in the call makes script return the status of its command, so this is the
        // program's own.
        QCOMPARE(onTerminal.status, 0);
        // Each showing of the line begins with a carriage return, so the part after the first one
        // is the first showing. value(1) gives an empty array if there is none, and the next check
        // then fails.
        const QByteArray first = onTerminal.out.split('\r').value(1);
        QVERIFY2(first.contains(" of 48.0 MiB  ") && first.contains("/s  0:0"), first);
        QVERIFY2(!first.startsWith("100%"), first);
        // A carriage return and the sequence that erases to the end of the line: the progress line
        // is gone when the program ends.
        QVERIFY(onTerminal.out.endsWith("\r\033[K"));
    }

    // -v names each file before it is written, on standard output, as coreutils' split -v does:
    // the set's checksum list first, then each piece.
    void verboseNamesEachFile() {
        // The apostrophe in the name makes the messages use double quotes in place of single ones.
        TestFiles::Write(At("it's.bin"), TestFiles::Pattern(2500, 2));
        const Result split = Pellacorn({"split", "-vs", "1K", "it's.bin", "-d", "out"});
        QCOMPARE(split.status, 0);
        QCOMPARE(split.err, QByteArray());
        QCOMPARE(split.out, QByteArray("creating file \"out/it's.bin.md5\"\n"
                                       "creating file \"out/it's.bin.001\"\n"
                                       "creating file \"out/it's.bin.002\"\n"
                                       "creating file \"out/it's.bin.003\"\n"));
        // Without -d the joined file goes beside the pieces, into "out", where it cannot replace
        // the source in the work folder.
        const Result join = Pellacorn({"join", "--verbose", "out/it's.bin.002"});
        QCOMPARE(join.status, 0);
        QCOMPARE(join.out, QByteArray("creating file \"out/it's.bin\"\n"
                                      "\"it's.bin\": matches \"out/it's.bin.md5\"\n"));
        QCOMPARE(TestFiles::Read(At("out/it's.bin")), TestFiles::Read(At("it's.bin")));
    }

    // Short options group as getopt groups them: flags together, and an option that takes a
    // value takes the rest of its word, or the next word, whatever letters follow it.
    void groupedShortOptions_data() {
        // The first four rows mean the same options in different groupings and must all write the
        // same files. The last two show where a group is cut: after s the rest is its value, while
        // an unknown letter is reported on its own.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("err");
        QTest::newRow("-mv") << QStringList{"-mv", "-s", "2K"} << 0 << QByteArray();
        QTest::newRow("-vm") << QStringList{"-vm", "-s", "2K"} << 0 << QByteArray();
        QTest::newRow("-mvs2K") << QStringList{"-mvs2K"} << 0 << QByteArray();
        QTest::newRow("-mvs 2K") << QStringList{"-mvs", "2K"} << 0 << QByteArray();
        QTest::newRow("-sm: m is the size")
            << QStringList{"-sm"} << 2
            << QByteArray("pellacorn: invalid size 'm': give a whole number of bytes, with K, M "
                          "or G for powers of 1024 or KB, MB or GB for powers of 1000, such as "
                          "700M\nTry 'pellacorn --help' for more information.\n");
        QTest::newRow("-mx: no option x")
            << QStringList{"-mx", "-s", "2K"} << 2
            << QByteArray("pellacorn: unknown option '-x' for split\n"
                          "Try 'pellacorn --help' for more information.\n");
    }
    // 5000 bytes at 2K make pieces of 2048, 2048 and 904 bytes, whichever way the options are
    // written.
    void groupedShortOptions() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, err);
        const QByteArray bytes = TestFiles::Pattern(5000, 9);
        TestFiles::Write(At("data.bin"), bytes);

        const Result split = Pellacorn(QStringList{"split", "data.bin"} + arguments);

        QCOMPARE(split.status, status);
        QCOMPARE(split.err, err);
        // The pattern needs a dot after data.bin, so the source itself is not listed. Sorted by
        // name, the digits come before md5.
        const QStringList written =
            QDir(work.Path()).entryList({"data.bin.*"}, QDir::Files, QDir::Name);
        // A wrong option is found before any file is begun, so not even the checksum list exists.
        if (status != 0) {
            QCOMPARE(split.out, QByteArray());
            QCOMPARE(written, QStringList());
            return;
        }
        // The list is begun before the first piece.
        QCOMPARE(split.out, QByteArray("creating file 'data.bin.md5'\n"
                                       "creating file 'data.bin.001'\n"
                                       "creating file 'data.bin.002'\n"
                                       "creating file 'data.bin.003'\n"));
        QCOMPARE(written,
                 (QStringList{"data.bin.001", "data.bin.002", "data.bin.003", "data.bin.md5"}));
        QCOMPARE(TestFiles::Read(At("data.bin.002")), bytes.mid(2048, 2048));
        QCOMPARE(TestFiles::Read(At("data.bin.md5")),
                 Run("md5sum", {"data.bin.001", "data.bin.002", "data.bin.003", "data.bin"}).out);
    }

    // Shows which command lines open the window: none at all, Qt's own options, a path such as
    // ./split, and the window's --checksum with a file. ./split is a file to open, while the bare
    // word would be the command.
    void noCommandOpensTheWindow() {
        TestFiles::Write(At("split"), "a file named like a command");
        QProcess process;
        QProcessEnvironment environment = NoDisplay();
        // Qt's offscreen platform needs no display, so the window can open on a machine without
        // one.
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(work.Path());
        for (const QStringList& arguments :
             {QStringList{}, QStringList{"-platform", "offscreen"}, QStringList{"-style", "fusion"},
              QStringList{"--qwindowtitle=x"}, QStringList{"./split"},
              QStringList{"--checksum", "split"}}) {
            process.start(PELLACORN, arguments);
            QVERIFY(process.waitForStarted());
            // A terminal command would have ended at once; the window waits for its user.
            QVERIFY(!process.waitForFinished(3000));
            process.kill();
            // The same QProcess is used for each command line, and it cannot start again before
            // the killed process has ended.
            process.waitForFinished();
        }
    }

    // Without a display the window says so in one line, where the toolkit would abort.
    void noDisplayIsOneLine_data() {
        // The same kinds of command line as in noCommandOpensTheWindow, but without a platform
        // that works. Some rows name one that must fail to start, since that is where Qt itself
        // would end the program.
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no arguments") << QStringList{};
        QTest::newRow("a Qt option") << QStringList{"-style", "fusion"};
        QTest::newRow("the X platform") << QStringList{"-platform", "xcb"};
        QTest::newRow("a framebuffer platform with no framebuffer")
            << QStringList{"-platform", "linuxfb:fb=/dev/nonexistent"};
        // No ten.bin is made for this test, so the display is reported before the file is looked
        // at.
        QTest::newRow("a file") << QStringList{"ten.bin"};
        QTest::newRow("a file named like a command") << QStringList{"./split"};
        QTest::newRow("a word that is no command") << QStringList{"splice", "ten.bin"};
        QTest::newRow("the window's checksum") << QStringList{"--checksum", "ten.bin"};
    }
    void noDisplayIsOneLine() {
        QFETCH(QStringList, arguments);
        const Result result = Pellacorn(arguments);
        QCOMPARE(result.status, 1);
        // The whole of standard error is compared, so messages of Qt's own beside this line would
        // fail the row.
        QCOMPARE(result.err,
                 QByteArray("pellacorn: cannot open the window: no display can be reached; the "
                            "terminal commands split, join and md5 need none (see 'pellacorn "
                            "--help')\n"));
    }
};

// Gives the test a QCoreApplication and no graphical one, so that it runs without a display
// itself.
QTEST_GUILESS_MAIN(TestTerminal)
#include "tst_Terminal.moc"
