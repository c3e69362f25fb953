#include "base/LockedFile.h"
#include "jobs/JoinWorker.h"
#include "jobs/SplitWorker.h"
#include "lang/LangKeys.h"
#include "support/TestFiles.h"
#include "support/WindowFixture.h"
#include "window/FileDialog.h"
#include "window/MessageBox.h"
#include "window/TfrmMain.h"

#include <QtTest>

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
                                     LangKey::MSG_JOIN_SUCCESS.builtIn}));
        QCOMPARE(frm->JoinProgress->value(), 100);
        QCOMPARE(frm->cmdJoin->text(), QString(LangKey::CMD_JOIN.builtIn));
    }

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
        connect(frm->SplitProgress, &QProgressBar::valueChanged, [&](int v) { splitBar << v; });
        connect(frm->JoinProgress, &QProgressBar::valueChanged, [&](int v) { joinBar << v; });
        SplitThroughTheWindow("a.bin", 256);
        QTest::mouseClick(frm->cmdJoin, Qt::LeftButton);
        QCOMPARE(frm->cmdSplit->text(), QString(LangKey::CMD_CANCEL.builtIn));
        QCOMPARE(frm->cmdJoin->text(), QString(LangKey::CMD_CANCEL.builtIn));
        WaitForJobsToEnd();

        QCOMPARE(TestFiles::Read(dir.filePath("joined/b.bin")), toJoin);
        for (int n = 1; n <= 12; ++n)
            QCOMPARE(TestFiles::Read(dir.filePath("a.bin.00%1").arg(n)),
                     toSplit.mid((n - 1) * 256 * 1024, 256 * 1024));
        QVERIFY(boxes.contains(LangKey::MSG_SPLIT_SUCCESS.builtIn));
        QVERIFY(boxes.contains(LangKey::MSG_JOIN_SUCCESS.builtIn));
        QVERIFY(splitBar.size() > 2 && splitBar.constLast() == 100);
        QVERIFY(joinBar.size() > 2 && joinBar.constLast() == 100);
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
        std::optional<LockedFile> holder;
        if (fault == "heldpiece")
            holder = LockedFile::OpenForReading(QFile::encodeName(dir.filePath("d.bin.002")));
        if (fault == "nofirst")
            QVERIFY(QFile::remove(dir.filePath("d.bin.001")));
        if (fault == "heldsource")
            holder = LockedFile::OpenForReading(QFile::encodeName(dir.filePath("d.bin")));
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

QTEST_MAIN(TestJoinTab)
#include "tst_JoinTab.moc"
