#include "support/ChildProcess.h"
#include "support/TestFiles.h"
#include "support/WorkFolder.h"

#include <QProcess>
#include <QtTest>
#include <csignal>

using ChildProcess::Result;

// The terminal's split of standard input and join into standard output, run in pipelines as a
// script runs them.
class TestTerminalPipes : public QObject {
    Q_OBJECT

    WorkFolder work;

    static QProcessEnvironment Environment() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("LC_ALL", "C");
        environment.insert("PELLACORN", PELLACORN);
        return environment;
    }
    Result Pellacorn(const QStringList& arguments) {
        return ChildProcess::Run(PELLACORN, arguments, work.Path(), Environment());
    }
    // A pipeline in bash, in the test's folder, which names the program $PELLACORN.
    Result Shell(const QString& script) {
        return ChildProcess::Run("bash", {"-c", script}, work.Path(), Environment());
    }
    QString At(const QString& name) const { return work.At(name); }
    QStringList Listing(const QString& folder = ".") const {
        return QDir(At(folder))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    QByteArray Md5Of(const QString& name) {
        const Result md5sum = ChildProcess::Run("md5sum", {name}, work.Path());
        return md5sum.out.left(32);
    }

private slots:
    void init() { QVERIFY(work.Renew()); }
    void cleanup() { work.Remove(); }

    // What arrives on a pipe is cut into pieces of the size asked for, the last holding the rest,
    // listed in NAME.md5 as md5sum checks it, and joins back into the same bytes.
    void pipeSplitJoinsBack_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("pieceSize");
        QTest::addColumn<QString>("sizeOption");
        QTest::newRow("empty: one empty piece") << 0LL << 1000LL << "1000";
        QTest::newRow("one byte") << 1LL << 1000LL << "1000";
        QTest::newRow("a byte short of a piece") << 999LL << 1000LL << "1000";
        QTest::newRow("exactly one piece") << 1000LL << 1000LL << "1000";
        QTest::newRow("a byte over one piece") << 1001LL << 1000LL << "1000";
        QTest::newRow("a byte short of three") << 2999LL << 1000LL << "1000";
        QTest::newRow("exactly three") << 3000LL << 1000LL << "1000";
        QTest::newRow("a byte over three") << 3001LL << 1000LL << "1000";
        // Pieces larger than the copy's buffer and than a pipe's, cut inside both.
        QTest::newRow("pieces of 1.5 MiB") << 4 * 1024 * 1024LL + 3 << 1536 * 1024LL << "1536K";
        // Pieces of many buffers each, which the digests read while the next ones are filled.
        QTest::newRow("pieces of 9 MiB") << 20 * 1024 * 1024LL + 5 << 9 * 1024 * 1024LL << "9M";
    }
    void pipeSplitJoinsBack() {
        QFETCH(qint64, size);
        QFETCH(qint64, pieceSize);
        QFETCH(QString, sizeOption);
        const QByteArray bytes = TestFiles::Pattern(size, 7);
        TestFiles::Write(At("data.bin"), bytes);

        const Result split = Shell(
            QString("cat data.bin | \"$PELLACORN\" split - --name out/set -s %1").arg(sizeOption));
        QCOMPARE(split.err, QByteArray());
        QCOMPARE(split.status, 0);

        const qint64 pieces = std::max<qint64>(1, (size + pieceSize - 1) / pieceSize);
        QStringList expected{"set.md5"};
        for (qint64 n = 1; n <= pieces; ++n) {
            const QString name = QString("set.%1").arg(n, 3, 10, QChar('0'));
            expected << name;
            QCOMPARE(TestFiles::Read(At("out/" + name)), bytes.mid((n - 1) * pieceSize, pieceSize));
        }
        expected.sort();
        QCOMPARE(Listing("out"), expected);
        const QByteArray list = TestFiles::Read(At("out/set.md5"));
        QCOMPARE(list.count('\n'), pieces + 1);
        QVERIFY2(list.endsWith(Md5Of("data.bin") + "  set\n"), list);
        QCOMPARE(
            ChildProcess::Run("md5sum", {"-c", "--quiet", "--ignore-missing", "set.md5"}, At("out"))
                .status,
            0);

        const Result join = Pellacorn({"join", "out/set.001", "-o", "-"});
        QCOMPARE(join.err, QByteArray());
        QCOMPARE(join.status, 0);
        QCOMPARE(join.out, bytes);
        QCOMPARE(Pellacorn({"join", "out/set.001"}).status, 0);
        QCOMPARE(TestFiles::Read(At("out/set")), bytes);
    }

    // A standard input that cannot be read fails the split, and leaves a list that a join refuses.
    void unreadableInputFails_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QByteArray>("error");
        QTest::newRow("a folder") << "< ." << QByteArray("Is a directory");
        QTest::newRow("closed") << "<&-" << QByteArray("Bad file descriptor");
    }
    void unreadableInputFails() {
        QFETCH(QString, input);
        QFETCH(QByteArray, error);

        const Result split = Shell("\"$PELLACORN\" split - --name out/set -s 1000 " + input);
        QCOMPARE(split.status, 1);
        QVERIFY2(split.err.startsWith("pellacorn: ") && split.err.contains(error), split.err);
        QVERIFY2(split.err.contains("standard input"), split.err);

        const Result join = Pellacorn({"join", "out/set.001", "-o", "-"});
        QVERIFY2(join.status != 0, join.err);
        QCOMPARE(join.out, QByteArray());
    }

    // INT stops a split of a pipe that is still open, waiting for bytes: the pieces complete so
    // far are listed, the list lacks the whole line, no piece is begun after them, and the join
    // of the set is refused.
    void interruptedPipeSplitIsNotJoined() {
        QProcess process;
        process.setProcessEnvironment(Environment());
        process.setWorkingDirectory(work.Path());
        process.start(PELLACORN, {"split", "-", "--name", "set", "-s", "1000"});
        QVERIFY(process.waitForStarted());
        const QByteArray bytes = TestFiles::Pattern(3500, 3);
        process.write(bytes);
        QTRY_VERIFY_WITH_TIMEOUT(TestFiles::Read(At("set.md5")).count('\n') == 3, 30000);
        ::kill(pid_t(process.processId()), SIGINT);
        // Standard input stays open: the split must not wait for its end.
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 130);

        const QByteArray list = TestFiles::Read(At("set.md5"));
        QCOMPARE(list.count('\n'), 3);
        QVERIFY2(!list.contains("  set\n"), list);
        for (int n = 1; n <= 3; ++n)
            QCOMPARE(TestFiles::Read(At(QString("set.00%1").arg(n))),
                     bytes.mid((n - 1) * 1000, 1000));
        QVERIFY(!QFile::exists(At("set.004")));

        const Result join = Pellacorn({"join", "set.001", "-o", "-"});
        QCOMPARE(join.status, 1);
        QVERIFY2(join.err.contains("'set.md5': the split that wrote it did not finish"), join.err);
        QCOMPARE(join.out, QByteArray());
    }

    // The joined bytes go to standard output whole, with or without a list to check them.
    void joinIntoAPipe_data() {
        QTest::addColumn<QStringList>("splitOptions");
        QTest::addColumn<QByteArray>("warning");
        QTest::newRow("with a list") << QStringList{} << QByteArray();
        QTest::newRow("without a list")
            << QStringList{"--no-checksum"}
            << QByteArray("pellacorn: warning: The joined file could not be checked: there is no "
                          "'out/data.bin.md5' beside the pieces.\n");
    }
    void joinIntoAPipe() {
        QFETCH(QStringList, splitOptions);
        QFETCH(QByteArray, warning);
        TestFiles::Write(At("data.bin"), TestFiles::Pattern(3 * 1024 * 1024 + 17, 9));
        QCOMPARE(Pellacorn(QStringList{"split", "data.bin", "-s", "1M", "-d", "out"} + splitOptions)
                     .status,
                 0);

        const Result join = Shell("\"$PELLACORN\" join out/data.bin.001 -o - | cmp - data.bin");
        QCOMPARE(join.err, warning);
        QCOMPARE(join.out, QByteArray());
        QCOMPARE(join.status, 0);
        QVERIFY(!QFile::exists(At("out/data.bin")));
    }

    // Standard output closed early ends the join as it ends cat: quietly, by SIGPIPE.
    void joinIntoAPipeClosedEarly() {
        const QByteArray bytes = TestFiles::Pattern(8 * 1024 * 1024, 5);
        TestFiles::Write(At("data.bin"), bytes);
        QCOMPARE(Pellacorn({"split", "data.bin", "-s", "1M", "-d", "out"}).status, 0);

        const Result join = Shell("\"$PELLACORN\" join out/data.bin.001 -o - | head -c 1 > first; "
                                  "echo ${PIPESTATUS[0]}");
        const Result cat = Shell("cat out/data.bin.0* | head -c 1 >/dev/null; "
                                 "echo ${PIPESTATUS[0]}");
        QCOMPARE(join.err, QByteArray());
        QCOMPARE(join.out, cat.out);
        QCOMPARE(join.out, QByteArray("141\n"));
        QCOMPARE(TestFiles::Read(At("first")), bytes.left(1));
    }

    // A standard output that takes no more bytes fails the join and says so, as cat does when it
    // is not ended by SIGPIPE.
    void joinIntoAnOutputThatFails_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QByteArray>("error");
        QTest::newRow("a full device") << "\"$PELLACORN\" join out/data.bin.001 -o - >/dev/full"
                                       << QByteArray("No space left on device");
        QTest::newRow("a closed pipe, SIGPIPE ignored")
            << "trap '' PIPE; \"$PELLACORN\" join out/data.bin.001 -o - | head -c 1 >/dev/null; "
               "exit ${PIPESTATUS[0]}"
            << QByteArray("Broken pipe");
    }
    void joinIntoAnOutputThatFails() {
        QFETCH(QString, script);
        QFETCH(QByteArray, error);
        TestFiles::Write(At("data.bin"), TestFiles::Pattern(4 * 1024 * 1024, 8));
        QCOMPARE(Pellacorn({"split", "data.bin", "-s", "1M", "-d", "out"}).status, 0);

        const Result join = Shell(script);
        QCOMPARE(join.status, 1);
        QCOMPARE(join.err, "pellacorn: cannot write standard output: " + error + "\n");
    }

    // A piece found wrong once its bytes went out fails the join, naming the piece.
    void joinIntoAPipeNamesAnAlteredPiece_data() {
        QTest::addColumn<int>("altered");
        QTest::newRow("the first piece") << 1;
        QTest::newRow("a middle piece") << 3;
        QTest::newRow("the last piece") << 5;
    }
    void joinIntoAPipeNamesAnAlteredPiece() {
        QFETCH(int, altered);
        const QByteArray bytes = TestFiles::Pattern(4500, 6);
        TestFiles::Write(At("data.bin"), bytes);
        QCOMPARE(Pellacorn({"split", "data.bin", "-s", "1000", "-d", "out"}).status, 0);
        const QString piece = At(QString("out/data.bin.00%1").arg(altered));
        QByteArray changed = TestFiles::Read(piece);
        changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 1);
        TestFiles::Write(piece, changed);

        const Result join = Pellacorn({"join", "out/data.bin.001", "-o", "-"});
        QCOMPARE(join.status, 1);
        QVERIFY2(join.err.startsWith("pellacorn: ") &&
                     join.err.contains(QString("'out/data.bin.00%1'").arg(altered).toUtf8()),
                 join.err);
        // The pieces before it went out as they are.
        QVERIFY(join.out.startsWith(bytes.left((altered - 1) * 1000)));
    }

    // A command line that cannot be carried out is refused before anything is read or written.
    void pipeOptionsRefused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("error");
        QTest::newRow("-n with -") << QStringList{"split", "-", "--name", "set", "-n", "3"}
                                   << QByteArray("its size is not known before its end");
        QTest::newRow("- without --name")
            << QStringList{"split", "-", "-s", "1K"} << QByteArray("needs --name NAME");
        QTest::newRow("--name with a file") << QStringList{"split", "data.bin", "--name", "set"}
                                            << QByteArray("names the pieces of standard input");
        QTest::newRow("an empty --name")
            << QStringList{"split", "-", "--name="} << QByteArray("the name of --name is empty");
        QTest::newRow("-o with a file name")
            << QStringList{"join", "data.bin.001", "-o", "joined"} << QByteArray("takes - alone");
        QTest::newRow("-o - with -d") << QStringList{"join", "data.bin.001", "-o", "-", "-d", "out"}
                                      << QByteArray("give --output - or --destination");
        QTest::newRow("-o - with -v") << QStringList{"join", "data.bin.001", "-o-", "-v"}
                                      << QByteArray("keeps for the joined bytes");
    }
    void pipeOptionsRefused() {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, error);
        TestFiles::Write(At("data.bin"), "some bytes");
        TestFiles::Write(At("data.bin.001"), "some bytes");

        const Result refused = Pellacorn(arguments);
        QCOMPARE(refused.status, 2);
        QCOMPARE(refused.out, QByteArray());
        QVERIFY2(refused.err.startsWith("pellacorn: ") && refused.err.contains(error), refused.err);
        QCOMPARE(Listing(), (QStringList{"data.bin", "data.bin.001", "out"}));
        QCOMPARE(Listing("out"), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestTerminalPipes)
#include "tst_TerminalPipes.moc"
