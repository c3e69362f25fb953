/*
 * Drives the window's checksum by simulated clicks and by direct calls of CalculateFileChecksum,
 * then reads the digest field, the button and the dot timer. Each test gets a window opened by
 * init and closed by cleanup. A run goes on while the event loop turns, so the tests wait for
 * Button1 to be enabled again, which marks its end, before they read the result. The executable
 * has a second role: started with an environment variable set, it is the child process that closes
 * its own window during a run and prints what was left in it.
 */
#include "jobs/JobThread.h"
#include "jobs/SplitWorker.h"
#include "lang/LangKeys.h"
#include "support/ChildProcess.h"
#include "support/TestFiles.h"
#include "support/WindowFixture.h"
#include "window/FileDialog.h"
#include "window/TfrmMain.h"

#include <QtTest>

namespace {

// The value is the path of the file to hash; main takes the child's role whenever the variable is
// set.
const char* CloseChildVariable = "PELLACORN_CLOSE_DURING_CHECKSUM";

// md5sum prints the 32 hex digits first, in lower case, and then the file name; the window shows
// upper case.
QString Md5sum(const QString& path) {
    return QString::fromLatin1(ChildProcess::Run("md5sum", {path}).out.left(32)).toUpper();
}

} // namespace

class TestChecksumTab : public QObject, WindowFixture {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void init() {
        QVERIFY(Open());
        frm->pgcMain->setCurrentWidget(frm->TabSheet4);
    }
    void cleanup() { QVERIFY(Close()); }

    void pickedFileShowsItsDigestOrNothing_data() {
        QTest::addColumn<QByteArray>("content"); // empty with exists=false: no such file
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("digest");
        QTest::newRow("abc") << QByteArray("abc") << true << "900150983CD24FB0D6963F7D28E17F72";
        // The digest begins with 0C, so a conversion that drops leading zeros would show 31 digits
        // and fail here.
        QTest::newRow("leading zero digit")
            << QByteArray("a") << true << "0CC175B9C0F1B6A831C399E269772661";
        // An empty file has a digest of its own, which keeps it apart from the missing file, whose
        // field stays empty.
        QTest::newRow("zero bytes") << QByteArray() << true << "D41D8CD98F00B204E9800998ECF8427E";
        QTest::newRow("missing file") << QByteArray() << false << "";
    }
    void pickedFileShowsItsDigestOrNothing() {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        QFETCH(QString, digest);
        // The row's tag is the file name. No row shares a file with another, so the path of
        // "missing file" has never been written.
        const QString file = dir.filePath(QTest::currentDataTag());
        if (exists)
            TestFiles::Write(file, content);
        // The old text makes the missing file's row meaningful: its expected empty field must come
        // from clearing, not from a field that was empty all along.
        frm->txtMD5->setText("stale");

        FileDialog::SetNextFileName(file);
        QTest::mouseClick(frm->Button1, Qt::LeftButton);
        QTRY_VERIFY(frm->Button1->isEnabled());

        QCOMPARE(frm->txtFileChecksum->text(), file);
        QCOMPARE(frm->txtMD5->text(), digest);
        QVERIFY(frm->Button1->isEnabled());
        QVERIFY(!frm->Timer1->isActive());
        QVERIFY(boxes.isEmpty());
    }

    void cancelledPickerChangesNothing() {
        // Both fields hold known texts beforehand, so that clearing either one would show as well
        // as overwriting it.
        frm->txtFileChecksum->setText("before");
        frm->txtMD5->setText("ABC");
        FileDialog::SetNextFileName("");
        QTest::mouseClick(frm->Button1, Qt::LeftButton);
        QCOMPARE(frm->txtFileChecksum->text(), QString("before"));
        QCOMPARE(frm->txtMD5->text(), QString("ABC"));
    }

    void workerThatCannotStartLeavesNoStaleResult() {
        const QString file = dir.filePath("abc.txt");
        TestFiles::Write(file, "abc");
        // The first run leaves a true digest in the field. Without it, the empty field expected
        // after the failed start would prove nothing.
        frm->CalculateFileChecksum(QFile::encodeName(file));
        QTRY_VERIFY(frm->Button1->isEnabled());
        QCOMPARE(frm->txtMD5->text(), QString("900150983CD24FB0D6963F7D28E17F72"));

        // The starter returns an error number and leaves the body unrun, as when the system has no
        // thread to give; 0 would mean that the worker started.
        SetThreadStarter([](std::function<void()>&) { return EAGAIN; });
        frm->CalculateFileChecksum(QFile::encodeName(file));
        // Put back before the checks, because a failing check returns from the test at once and
        // cleanup does not reset the starter.
        SetThreadStarter({});
        QTRY_VERIFY(frm->Button1->isEnabled());

        QCOMPARE(frm->txtMD5->text(), QString());
        QVERIFY(frm->Button1->isEnabled());
        QVERIFY(!frm->Timer1->isActive());
    }

    // While a run lasts, the window's own timer puts one dot more in the field at each tick, and
    // none after four.
    void busyDotsCycleEveryFiveTicks() {
        // 256 GiB of holes take minutes to hash: the run lasts until the window closes.
        const QString huge = dir.filePath("huge.bin");
        TestFiles::WriteSparse(huge, 256LL << 30, {0}, "head");
        QCOMPARE(frm->Timer1->interval(), 200);
        QStringList shown;
        // Qt calls a signal's slots in the order of their connection, so a handler the window
        // connected earlier has already changed the field when its text is noted here. Eleven
        // ticks of 200 ms take about 2.2 seconds, well within the 20 seconds of the timer below.
        connect(frm->Timer1, &QTimer::timeout, frm.get(), [&] {
            shown << frm->txtMD5->text();
            if (shown.size() == 11)
                frm->close();
        });
        // A timer that never ticks would leave the run to the end of the file.
        QTimer::singleShot(20000, frm.get(), [this] { frm->close(); });

        FileDialog::SetNextFileName(huge);
        QTest::mouseClick(frm->Button1, Qt::LeftButton);
        // The close ends the run, and the button takes a file again.
        QTRY_VERIFY_WITH_TIMEOUT(frm->Button1->isEnabled(), 30000);

        // Two full cycles of five texts and the first text of a third make eleven. The exact list
        // also shows that no tick followed the close, since a twelfth text would break the
        // comparison.
        QCOMPARE(shown,
                 (QStringList{".", "..", "...", "....", "", ".", "..", "...", "....", "", "."}));
        QVERIFY(!frm->Timer1->isActive());
        QFile::remove(huge);
    }

    void windowStaysUsableDuringARun() {
        const QString big = dir.filePath("big.bin");
        // One GiB keeps the checksum busy for longer than the small split takes, which
        // splitEndedFirst depends on.
        TestFiles::WriteSparse(big, 1LL << 30, {0, (1LL << 30) - 7}, "edges");
        const QString small = dir.filePath("small.bin");
        const QByteArray smallBytes = TestFiles::Pattern(10000);
        TestFiles::Write(small, smallBytes);

        bool button1Disabled = false, timerRunning = false, splitEndedFirst = false;
        // Queued before the run starts, so it fires when the event loop next turns, with the run
        // already under way.
        QTimer::singleShot(0, [&] {
            button1Disabled = !frm->Button1->isEnabled();
            timerRunning = frm->Timer1->isActive();
            frm->CalculateFileChecksum(QFile::encodeName(small)); // refused: a run is under way
            frm->pgcMain->setCurrentWidget(frm->TabSheet1);
            frm->txtSourceFile->setText(small);
            frm->txtSplitDestination->setText(dir.path() + "/");
            frm->txtSize->setText("4");
            frm->cmbSizeFormat->setCurrentText("KBs");
            QTest::mouseClick(frm->cmdSplit, Qt::LeftButton);
            // A timeout here leaves only the lambda, not the test; splitEndedFirst then stays
            // false.
            QTRY_VERIFY_WITH_TIMEOUT(!frm->SplitRunning, 20000);
            splitEndedFirst = !frm->Button1->isEnabled();
        });
        frm->CalculateFileChecksum(QFile::encodeName(big));
        QTRY_VERIFY_WITH_TIMEOUT(frm->Button1->isEnabled(), 60000);

        QVERIFY(button1Disabled);
        QVERIFY(timerRunning);
        QVERIFY(splitEndedFirst);
        QCOMPARE(boxes, QStringList{LangKey::MSG_SPLIT_SUCCESS.builtIn});
        // Pieces of 4 KB cut the 10000 bytes into 4096, 4096 and 1808, so the third begins at
        // offset 8192.
        QCOMPARE(TestFiles::Read(small + ".003"), smallBytes.mid(8192));
        // The refused call named the small file; neither its path nor its digest may have replaced
        // those of the big one.
        QCOMPARE(frm->txtFileChecksum->text(), big);
        QCOMPARE(frm->txtMD5->text(), Md5sum(big));
    }

    void closingDuringARunEndsTheProgramWithoutTheResult() {
        // 256 GiB of holes would take minutes to hash; the program must not wait for that.
        const QString huge = dir.filePath("huge.bin");
        TestFiles::WriteSparse(huge, 256LL << 30, {0}, "head");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(CloseChildVariable, huge);
        const ChildProcess::Result child =
            ChildProcess::Run(QCoreApplication::applicationFilePath(), {}, dir.path(), env);
        QCOMPARE(child.status, 0);
        const QStringList lines = QString::fromUtf8(child.out).split('\n');
        // With a tick every 200 ms, a close at 300 ms normally finds one dot; no dot and two dots
        // allow for a slow machine. A digest in the field would match none of the three lines.
        QVERIFY2(lines.contains("run ended, field: '', button enabled: 1") ||
                     lines.contains("run ended, field: '.', button enabled: 1") ||
                     lines.contains("run ended, field: '..', button enabled: 1"),
                 qPrintable(lines.join(" | ")));
        QVERIFY(lines.contains("event loop ended"));
    }
};

// The child of closingDuringARunEndsTheProgramWithoutTheResult: the program's own road, with
// the close box pressed while the checksum runs.
static int CloseDuringChecksum(QApplication& app, const QString& file) {
    TfrmMain frm;
    frm.show();
    QTimer::singleShot(0, [&] { frm.CalculateFileChecksum(QFile::encodeName(file)); });
    QTimer::singleShot(300, [&] { frm.close(); });
    // Returns when the last window has closed, so the lines printed below also show that the close
    // ended the event loop.
    app.exec();
    std::printf("run ended, field: '%s', button enabled: %d\n", qPrintable(frm.txtMD5->text()),
                int(frm.Button1->isEnabled()));
    std::printf("event loop ended\n");
    // _Exit flushes no streams and runs no destructors. Without this flush the printed lines could
    // be lost on their way to the parent, which reads them through a pipe.
    std::fflush(nullptr);
    std::_Exit(0);
}

// QTEST_MAIN would leave no room for the child's branch. The QApplication comes first because both
// roles create widgets.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(CloseChildVariable))
        return CloseDuringChecksum(app, qEnvironmentVariable(CloseChildVariable));
    TestChecksumTab test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ChecksumTab.moc"
