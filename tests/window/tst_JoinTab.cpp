#include "base/CheckedFile.h"
#include "jobs/JoinWorker.h"
#include "jobs/RecordingView.h"
#include "jobs/SplitWorker.h"
#include "lang/LangKeys.h"
#include "support/ChildProcess.h"
#include "support/TestFiles.h"
#include "support/WindowFixture.h"
#include "window/FileDialog.h"
#include "window/MessageBox.h"
#include "window/RunWindow.h"
#include "window/TfrmMain.h"

#include <QMessageBox>
#include <QtTest>
#include <cstdio>

namespace {

// The child of closingDuringAJoinEndsTheProgram is given the piece to join and the folder to
// join it into.
const char* ClosePieceVariable = "PELLACORN_CLOSE_DURING_JOIN";
const char* CloseFolderVariable = "PELLACORN_CLOSE_DURING_JOIN_INTO";

} // namespace

class TestJoinTab : public QObject, WindowFixture {
    Q_OBJECT

    QTemporaryDir dir;

    // Splits `name` through the Splitter tab into pieces of `kilobytes` KB beside it.
    void SplitThroughTheWindow(const QString& name, int kilobytes) {
        FileDialog::SetNextFileName(dir.filePath(name));
        QTest::mouseClick(frm->cmdSplitBrowse, Qt::LeftButton);
        frm->txtSize->setText(QString::number(kilobytes));
        frm->cmbSizeFormat->setCurrentText("KBs");
        QTest::mouseClick(frm->cmdSplit, Qt::LeftButton);
    }
    void PickJoin(const QString& piece, const QString& destination) {
        FileDialog::SetNextFileName(piece);
        QTest::mouseClick(frm->cmdBrowseJoin, Qt::LeftButton);
        FileDialog::SetNextDirectory(destination);
        QTest::mouseClick(frm->cmdBrowseJoinFolder, Qt::LeftButton);
    }
    void WaitForJobsToEnd() {
        QTRY_VERIFY_WITH_TIMEOUT(!frm->SplitRunning && !frm->JoinRunning, 60000);
    }

private slots:
    void init() { QVERIFY(Open()); }
    void cleanup() { QVERIFY(Close()); }

    void pickersFillTheJoinFields() {
        const QString piece = dir.filePath("set.bin.001");
        TestFiles::Write(piece, "x");
        FileDialog::SetNextFileName(piece);
        QTest::mouseClick(frm->cmdBrowseJoin, Qt::LeftButton);
        QCOMPARE(frm->txtJoinPath->text(), piece);
        QCOMPARE(frm->txtJoinDestination->text(), dir.path() + "/");
        FileDialog::SetNextDirectory("/");
        QTest::mouseClick(frm->cmdBrowseJoinFolder, Qt::LeftButton);
        QCOMPARE(frm->txtJoinDestination->text(), QString("//"));
    }

    void splitFileJoinsBackIntoAnotherFolder() {
        const QByteArray bytes = TestFiles::Pattern(50 * 1024 + 3);
        TestFiles::Write(dir.filePath("photo.jpg"), bytes);
        SplitThroughTheWindow("photo.jpg", 4);
        WaitForJobsToEnd();
        const QString back = dir.filePath("back");
        QVERIFY(QDir().mkpath(back));

        frm->pgcMain->setCurrentWidget(frm->TabSheet2);
        PickJoin(dir.filePath("photo.jpg.001"), back);
        QTest::mouseClick(frm->cmdJoin, Qt::LeftButton);
        QCOMPARE(frm->cmdJoin->text(), QString(LangKey::CMD_CANCEL.builtIn));
        WaitForJobsToEnd();

        QCOMPARE(TestFiles::Read(back + "/photo.jpg"), bytes);
        QCOMPARE(boxes, (QStringList{LangKey::MSG_SPLIT_SUCCESS.builtIn,
                                     QString(LangKey::MSG_JOIN_SUCCESS.builtIn) +
                                         "\nThe joined file matches photo.jpg.md5."}));
        QCOMPARE(frm->JoinProgress->value(), 100);
        QCOMPARE(frm->cmdJoin->text(), QString(LangKey::CMD_JOIN.builtIn));
    }

    // A join starts and runs while a split is half-way: the split is held at its bar's first move
    // (its worker waits for the bar to show it) until the join's bar has moved, and both buttons
    // offer to cancel their job meanwhile. Then both end with their whole output.
    void splitAndJoinRunSideBySide() {
        const QByteArray toSplit = TestFiles::Pattern(3 * 1024 * 1024, 7);
        TestFiles::Write(dir.filePath("a.bin"), toSplit);
        const QByteArray toJoin = TestFiles::Pattern(3 * 1024 * 1024, 8);
        for (int n = 1; n <= 3; ++n)
            TestFiles::Write(dir.filePath(QString("b.bin.00%1").arg(n)),
                             toJoin.mid((n - 1) * 1024 * 1024, 1024 * 1024));
        QVERIFY(QDir().mkpath(dir.filePath("joined")));
        PickJoin(dir.filePath("b.bin.001"), dir.filePath("joined"));

        QList<int> splitBar, joinBar;
        QStringList captionsWhileBothRun;
        bool joinMovedWhileSplitWaited = false;
        connect(frm->JoinProgress, &QProgressBar::valueChanged, [&](int v) { joinBar << v; });
        connect(frm->SplitProgress, &QProgressBar::valueChanged, [&](int v) {
            splitBar << v;
            if (splitBar.size() > 1)
                return;
            QTest::mouseClick(frm->cmdJoin, Qt::LeftButton);
            captionsWhileBothRun = QStringList{frm->cmdSplit->text(), frm->cmdJoin->text()};
            joinMovedWhileSplitWaited = QTest::qWaitFor(
                [&] { return !joinBar.isEmpty() && joinBar.constFirst() < 100; }, 30000);
        });
        SplitThroughTheWindow("a.bin", 256);
        WaitForJobsToEnd();

        const QString cancel = LangKey::CMD_CANCEL.builtIn;
        QCOMPARE(captionsWhileBothRun, (QStringList{cancel, cancel}));
        QVERIFY(joinMovedWhileSplitWaited);
        // The split was held inside its first piece (its bar moves while a piece is copied), and
        // the bar still showed where that piece ended, 8 of 100.
        QVERIFY2(splitBar.constFirst() > 0 && splitBar.constFirst() < 8,
                 qPrintable(QDebug::toString(splitBar)));
        QVERIFY(splitBar.contains(8));
        QCOMPARE(TestFiles::Read(dir.filePath("joined/b.bin")), toJoin);
        for (int n = 1; n <= 12; ++n)
            QCOMPARE(TestFiles::Read(dir.filePath("a.bin.00%1").arg(n)),
                     toSplit.mid((n - 1) * 256 * 1024, 256 * 1024));
        QCOMPARE(boxes.size(), 2);
        QVERIFY(boxes.contains(LangKey::MSG_SPLIT_SUCCESS.builtIn));
        QVERIFY(boxes.contains(QString(LangKey::MSG_JOIN_SUCCESS.builtIn) +
                               "\nThe joined file could not be checked: there is no b.bin.md5 "
                               "beside the pieces."));
        QCOMPARE(splitBar.constLast(), 100);
        QCOMPARE(joinBar.constLast(), 100);
    }

    // A failed job's box keeps the language's text and adds the file and the reason beneath it.
    void failuresNameTheFileAndTheReason_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message"); // <dir>: the test folder
        QTest::newRow("join: a piece held by another program")
            << "heldpiece"
            << QString(LangKey::MSG_JOIN_ERROR.builtIn) +
                   "\n<dir>/d.bin.002: in use by another program";
        QTest::newRow("join: no first piece")
            << "nofirst"
            << QString(LangKey::MSG_JOIN_ERROR.builtIn) +
                   "\n<dir>/d.bin.001: missing, while d.bin.002 is there";
        QTest::newRow("split: the file held by another program")
            << "heldsource"
            << QString(LangKey::MSG_FILE_ERROR.builtIn) +
                   "\n<dir>/d.bin: in use by another program";
        QTest::newRow("split: a folder where a piece goes")
            << "folderpiece"
            << QString(LangKey::MSG_SPLIT_ERROR.builtIn) + "\n<dir>/d.bin.001: Is a directory";
    }
    void failuresNameTheFileAndTheReason() {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        const QByteArray precious = TestFiles::Pattern(3000, 4); // more than one 1 KB piece
        TestFiles::Write(dir.filePath("d.bin"), precious);
        for (int n = 1; n <= 3; ++n)
            TestFiles::Write(dir.filePath(QString("d.bin.00%1").arg(n)), TestFiles::Pattern(2048));
        std::optional<CheckedFile> holder;
        if (fault == "heldpiece")
            holder =
                CheckedFile::OpenExistingForWriting(QFile::encodeName(dir.filePath("d.bin.002")));
        if (fault == "nofirst")
            QVERIFY(QFile::remove(dir.filePath("d.bin.001")));
        if (fault == "heldsource")
            holder = CheckedFile::OpenExistingForWriting(QFile::encodeName(dir.filePath("d.bin")));
        if (fault == "folderpiece") {
            QVERIFY(QFile::remove(dir.filePath("d.bin.001")));
            QVERIFY(QDir().mkpath(dir.filePath("d.bin.001")));
        }

        if (fault == "heldpiece") {
            PickJoin(dir.filePath("d.bin.003"), dir.path());
            QTest::mouseClick(frm->cmdJoin, Qt::LeftButton);
        } else if (fault == "nofirst") {
            PickJoin(dir.filePath("d.bin.002"), dir.path());
            QTest::mouseClick(frm->cmdJoin, Qt::LeftButton);
        } else {
            SplitThroughTheWindow("d.bin", 1);
        }
        WaitForJobsToEnd();

        QCOMPARE(boxes, QStringList{message.replace("<dir>", dir.path())});
        QCOMPARE(kinds, QList<MessageBox::Kind>{MessageBox::Kind::Warning});
        holder.reset();
        QCOMPARE(TestFiles::Read(dir.filePath("d.bin")), precious);
        QCOMPARE(frm->cmdJoin->text(), QString(LangKey::CMD_JOIN.builtIn));
        QCOMPARE(frm->cmdSplit->text(), QString(LangKey::CMD_SPLIT.builtIn));
    }

    // A split stopped while an earlier, larger split's pieces follow its own leaves a checksum
    // list that says so: the join of that set is refused, naming the list, and the file beside
    // the pieces keeps its bytes.
    void cancelledResplitIsNotJoined() {
        const QString file = dir.filePath("r.bin");
        TestFiles::Write(file, TestFiles::Pattern(40960, 2));
        SplitThroughTheWindow("r.bin", 8);
        WaitForJobsToEnd();
        const QByteArray newer = TestFiles::Pattern(40960, 3);
        TestFiles::Write(file, newer);
        // Piece 3 held: the split waits for it, where the cancel comes.
        std::optional<CheckedFile> holder =
            CheckedFile::OpenForReading(QFile::encodeName(dir.filePath("r.bin.003")));
        SplitThroughTheWindow("r.bin", 4);
        QTRY_COMPARE(frm->SplitProgress->value(), 20);
        QTest::mouseClick(frm->cmdSplit, Qt::LeftButton);
        WaitForJobsToEnd();
        holder.reset();

        PickJoin(dir.filePath("r.bin.001"), dir.path());
        QTest::mouseClick(frm->cmdJoin, Qt::LeftButton);
        WaitForJobsToEnd();

        const QString cancelled = LangKey::MSG_SPLIT_CANCEL.builtIn;
        QCOMPARE(boxes, (QStringList{LangKey::MSG_SPLIT_SUCCESS.builtIn, cancelled,
                                     cancelled + "\nr.bin.003 … r.bin.005 are left from an earlier "
                                                 "split; a join of this set refuses them, as the "
                                                 "set's checksum list does not name them.",
                                     QString(LangKey::MSG_JOIN_ERROR.builtIn) + "\n" +
                                         dir.filePath("r.bin.md5") +
                                         ": the split that wrote it did not finish: it lists the "
                                         "pieces up to r.bin.002, but not the whole file"}));
        QCOMPARE(kinds.last(), MessageBox::Kind::Warning);
        QCOMPARE(TestFiles::Read(file), newer);
    }

    // A cancel whose split has something to tell puts it beneath the cancel's own message while
    // that message is still open, instead of in a second box that repeats it.
    void cancelledSplitTellsWhatItLeftInTheCancelsMessage() {
        const QString file = dir.filePath("o.bin");
        TestFiles::Write(file, TestFiles::Pattern(40960, 2));
        SplitThroughTheWindow("o.bin", 8);
        WaitForJobsToEnd();
        std::optional<CheckedFile> holder =
            CheckedFile::OpenForReading(QFile::encodeName(dir.filePath("o.bin.003")));
        SplitThroughTheWindow("o.bin", 4);
        QTRY_COMPARE(frm->SplitProgress->value(), 20);
        MessageBox::SetAnswerer({});
        QStringList shown;
        const QMessageBox* cancelMessage = nullptr;
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // The cancel's message stays open until the split has ended; any other box closes.
            if (!cancelMessage)
                cancelMessage = box;
            if (box == cancelMessage && frm->SplitRunning)
                return;
            shown << box->text();
            box->accept();
        });
        watcher.start(20);

        QTest::mouseClick(frm->cmdSplit, Qt::LeftButton);
        WaitForJobsToEnd();
        QTest::qWait(200);

        QCOMPARE(
            shown,
            QStringList{QString(LangKey::MSG_SPLIT_CANCEL.builtIn) +
                        "\no.bin.003 … o.bin.005 are left from an earlier split; a join of "
                        "this set refuses them, as the set's checksum list does not name them."});
    }

    // A split that fails names the piece it left short and every earlier piece after it.
    void failedSplitNamesWhatItLeft() {
        TestFiles::Write(dir.filePath("f.bin"), TestFiles::Pattern(3000, 4));
        for (const char* earlier : {"f.bin.001", "f.bin.003", "f.bin.004", "f.bin.0012"})
            TestFiles::Write(dir.filePath(earlier), "earlier");
        QVERIFY(QFile::link("/dev/full", dir.filePath("f.bin.002")));

        SplitThroughTheWindow("f.bin", 1);
        WaitForJobsToEnd();

        QCOMPARE(boxes, QStringList{QString(LangKey::MSG_SPLIT_ERROR.builtIn) + "\n" +
                                    dir.filePath("f.bin.002") +
                                    ": No space left on device\n"
                                    "f.bin.002 was left cut short.\n"
                                    "f.bin.003 … f.bin.004 are left from an earlier split; a "
                                    "join of this set refuses them, as the set's checksum list "
                                    "does not name them.\n"
                                    "f.bin.0012 is left from an earlier split beyond a gap; a "
                                    "join of this set refuses it."});
        QCOMPARE(TestFiles::Read(dir.filePath("f.bin.003")), QByteArray("earlier"));
    }

    // The list that the Splitter tab writes vouches for the joined file; a piece that differs
    // from its line is named, with both digests, and the earlier file keeps its bytes.
    void joinChecksTheSetsChecksumList() {
        const QByteArray bytes = TestFiles::Pattern(5000, 6);
        TestFiles::Write(dir.filePath("k.bin"), bytes);
        SplitThroughTheWindow("k.bin", 2);
        WaitForJobsToEnd();
        const QString out = dir.filePath("listed") + "/";
        QVERIFY(QDir().mkpath(out));

        PickJoin(dir.filePath("k.bin.001"), dir.filePath("listed"));
        QTest::mouseClick(frm->cmdJoin, Qt::LeftButton);
        WaitForJobsToEnd();
        QCOMPARE(TestFiles::Read(out + "k.bin"), bytes);
        TestFiles::Write(out + "k.bin", "the file joined before");
        QByteArray altered = TestFiles::Read(dir.filePath("k.bin.002"));
        altered[100] = char(altered[100] ^ 1);
        TestFiles::Write(dir.filePath("k.bin.002"), altered);
        QTest::mouseClick(frm->cmdJoin, Qt::LeftButton);
        WaitForJobsToEnd();

        const auto md5 = [](const QByteArray& bytes) {
            return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
        };
        QCOMPARE(
            boxes,
            (QStringList{
                LangKey::MSG_SPLIT_SUCCESS.builtIn,
                QString(LangKey::MSG_JOIN_SUCCESS.builtIn) + "\nThe joined file matches k.bin.md5.",
                QString(LangKey::MSG_JOIN_ERROR.builtIn) + "\n" + dir.filePath("k.bin.002") +
                    ": it does not match k.bin.md5: its MD5 is " + md5(altered) +
                    ", while k.bin.md5 gives " + md5(bytes.mid(2048, 2048)) +
                    "\nk.bin keeps the bytes it had."}));
        QCOMPARE(kinds, (QList{MessageBox::Kind::Information, MessageBox::Kind::Information,
                               MessageBox::Kind::Warning}));
        QCOMPARE(TestFiles::Read(out + "k.bin"), QByteArray("the file joined before"));
    }

    // A set without a list is joined by its shape, and the message says that it was not checked.
    void setWithoutAListIsJoinedUnchecked() {
        TestFiles::Write(dir.filePath("u.bin.001"), "first ");
        TestFiles::Write(dir.filePath("u.bin.002"), "last");
        QVERIFY(QDir().mkpath(dir.filePath("out")));
        PickJoin(dir.filePath("u.bin.001"), dir.filePath("out"));
        QTest::mouseClick(frm->cmdJoin, Qt::LeftButton);
        WaitForJobsToEnd();
        QCOMPARE(boxes, QStringList{QString(LangKey::MSG_JOIN_SUCCESS.builtIn) +
                                    "\nThe joined file could not be checked: there is no "
                                    "u.bin.md5 beside the pieces."});
        QCOMPARE(TestFiles::Read(dir.filePath("out/u.bin")), QByteArray("first last"));
    }

    void cancelStopsTheJoin() {
        const QByteArray bytes = TestFiles::Pattern(64 * 1024);
        for (int n = 1; n <= 64; ++n)
            TestFiles::Write(dir.filePath(QString("c.bin.00%1").arg(n)),
                             bytes.mid((n - 1) * 1024, 1024));
        QVERIFY(QDir().mkpath(dir.filePath("out")));
        PickJoin(dir.filePath("c.bin.001"), dir.filePath("out"));

        QTest::mouseClick(frm->cmdJoin, Qt::LeftButton);
        QTest::mouseClick(frm->cmdJoin, Qt::LeftButton);
        QCOMPARE(boxes, QStringList{LangKey::MSG_JOIN_CANCEL.builtIn});
        QCOMPARE(frm->cmdJoin->text(), QString(LangKey::CMD_JOIN.builtIn));
        WaitForJobsToEnd();

        QCOMPARE(boxes.size(), 1);
        QCOMPARE(frm->JoinProgress->value(), 0);
        const QByteArray joined = TestFiles::Read(dir.filePath("out/c.bin"));
        QVERIFY(joined.size() < bytes.size());
        QCOMPARE(joined, bytes.left(joined.size()));
    }

    // The close box during a join ends the program at once, with 0 and without a crash, while
    // the join is still copying: a new joined file stays as far as it was written, and a file
    // that was there keeps its bytes, with no half-written file beside it.
    void closingDuringAJoinEndsTheProgram_data() {
        QTest::addColumn<bool>("existing"); // a file of the joined name is there before
        QTest::newRow("into a new file") << false;
        QTest::newRow("over an existing file") << true;
    }
    void closingDuringAJoinEndsTheProgram() {
        QFETCH(bool, existing);
        // 256 pieces of 4 MiB, each marked at its start and holes beyond: the bar moves by
        // pieces, and the join cannot end in the moment between the close and the program's end.
        const qint64 pieceSize = 4 * 1024 * 1024;
        const int pieces = 256;
        const QString set = dir.filePath("set");
        const QString into = dir.filePath("into");
        QVERIFY(QDir(set).removeRecursively() && QDir().mkpath(set));
        QVERIFY(QDir(into).removeRecursively() && QDir().mkpath(into));
        const auto marker = [](int n) { return QByteArray("piece ") + QByteArray::number(n); };
        for (int n = 1; n <= pieces; ++n)
            TestFiles::WriteSparse(set + QString("/big.bin.00%1").arg(n), pieceSize, {0},
                                   marker(n));
        const QByteArray before = "the file joined before";
        if (existing)
            TestFiles::Write(into + "/big.bin", before);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(ClosePieceVariable, set + "/big.bin.001");
        environment.insert(CloseFolderVariable, into + "/");
        const ChildProcess::Result child =
            ChildProcess::Run(QCoreApplication::applicationFilePath(), {}, dir.path(), environment);

        QCOMPARE(child.status, 0);
        QCOMPARE(child.out, QByteArray("closed while the join ran\n"));
        const QString joined = into + "/big.bin";
        if (existing) {
            QCOMPARE(TestFiles::Read(joined), before);
            QCOMPARE(QDir(into).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList{"big.bin"});
            return;
        }
        const qint64 written = QFileInfo(joined).size();
        QVERIFY2(written >= pieceSize && written < pieces * pieceSize,
                 qPrintable(QString::number(written)));
        QFile file(joined);
        QVERIFY(file.open(QIODevice::ReadOnly));
        for (int n = 1; qint64(n) * pieceSize <= written; ++n) {
            QVERIFY(file.seek((n - 1) * pieceSize));
            QCOMPARE(file.read(marker(n).size()), marker(n));
        }
    }

    void missingPieceOrFolderDoesNothing_data() {
        QTest::addColumn<QString>("piece");
        QTest::addColumn<QString>("folder");
        QTest::newRow("no piece") << ""
                                  << "/";
        QTest::newRow("piece gone") << "/no/such/piece.001"
                                    << "/";
        QTest::newRow("no folder") << "self"
                                   << "";
    }
    void missingPieceOrFolderDoesNothing() {
        QFETCH(QString, piece);
        QFETCH(QString, folder);
        if (piece == "self")
            piece = QCoreApplication::applicationFilePath();
        frm->txtJoinPath->setText(piece);
        frm->txtJoinDestination->setText(folder);
        QTest::mouseClick(frm->cmdJoin, Qt::LeftButton);
        QVERIFY(!frm->JoinRunning);
        QCOMPARE(frm->cmdJoin->text(), QString(LangKey::CMD_JOIN.builtIn));
        QVERIFY(boxes.isEmpty());
    }
};

// The child of closingDuringAJoinEndsTheProgram, on the program's own road: once the window is
// up, it starts the join and presses the close box when the join's bar first moves.
static void CloseDuringJoin() {
    MessageBox::SetAnswerer([](MessageBox::Kind, const QString&) {});
    QMetaObject::invokeMethod(
        qApp,
        [] {
            TfrmMain* frm = nullptr;
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* main = qobject_cast<TfrmMain*>(window))
                    frm = main;
            if (frm == nullptr) {
                std::printf("no window\n");
                QCoreApplication::exit(3);
                return;
            }
            frm->txtJoinPath->setPath(qgetenv(ClosePieceVariable));
            frm->txtJoinDestination->setPath(qgetenv(CloseFolderVariable));
            QTest::mouseClick(frm->cmdJoin, Qt::LeftButton);
            QTest::qWaitFor([frm] { return frm->JoinProgress->value() > 0; }, 60000);
            if (frm->JoinRunning && frm->JoinProgress->value() < 100)
                std::printf("closed while the join ran\n");
            QCloseEvent request;
            QCoreApplication::sendEvent(frm->windowHandle(), &request);
        },
        Qt::QueuedConnection);
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsSet(ClosePieceVariable)) {
        qAddPreRoutine(CloseDuringJoin);
        RunWindow(argc, argv);
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestJoinTab test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_JoinTab.moc"
