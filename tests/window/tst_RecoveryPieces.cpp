/*
 * Splits a file with recovery pieces, deletes some of the pieces and joins what is left, all by
 * driving the controls of the main window. A test picks or types its paths, clicks the button,
 * waits for the job to end and then compares the files on the disk and the recorded message boxes.
 * init forgets the remembered count before opening the window, and cleanup empties the folder
 * after closing it, so that no test sees the state of another.
 */
#include "lang/LangKeys.h"
#include "support/TestFiles.h"
#include "support/WindowFixture.h"
#include "window/FileDialog.h"
#include "window/TfrmMain.h"

#include <QSettings>
#include <QtTest>

// The Splitter tab's recovery pieces, and the join that repairs a set from them, through the
// real window.
class TestRecoveryPieces : public QObject, WindowFixture {
    Q_OBJECT

    QTemporaryDir dir;

    // Splits `name` through the Splitter tab into pieces of 4 KB beside it, with `recovery`
    // typed into the recovery pieces' field.
    void SplitThroughTheWindow(const QString& name, const QString& recovery) {
        FileDialog::SetNextFileName(dir.filePath(name));
        QTest::mouseClick(frm->cmdSplitBrowse, Qt::LeftButton);
        frm->txtSize->setText("4");
        frm->cmbSizeFormat->setCurrentText("KBs");
        // The field's number is selected first, so the typed digits replace it instead of being
        // added to it.
        frm->spnRecovery->setFocus();
        frm->spnRecovery->selectAll();
        QTest::keyClicks(frm->spnRecovery, recovery);
        QTest::mouseClick(frm->cmdSplit, Qt::LeftButton);
        WaitForJobsToEnd();
    }
    void WaitForJobsToEnd() {
        // The wait runs the event loop, which lets the job's effects reach the window, and gives
        // up after 60 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!frm->SplitRunning && !frm->JoinRunning, 60000);
    }
    QStringList RecoveryFiles() const {
        return QDir(dir.path()).entryList({"*.par2"}, QDir::Files);
    }

private slots:
    void init() {
        // Must come before Open, since a new window takes the remembered count from the settings.
        QSettings(QStringLiteral("Orbelline"), QStringLiteral("Cleftware"))
            .remove("RecoveryPieces");
        QVERIFY(Open());
    }
    void cleanup() {
        QVERIFY(Close());
        QDir(dir.path()).removeRecursively();
        // The folder itself was removed with its contents; the next test writes into the same
        // path, so it is made again.
        QVERIFY(QDir().mkpath(dir.path()));
    }

    void splitWithTwoRecoveryPiecesThenJoinRebuildsTwoDeleted() {
        // 30725 bytes in pieces of 4096 make eight: seven full ones and a last one of 2053 bytes.
        const QByteArray bytes = TestFiles::Pattern(30 * 1024 + 5, 4);
        TestFiles::Write(dir.filePath("photo.jpg"), bytes);
        SplitThroughTheWindow("photo.jpg", "2");
        // One index file and one file per recovery piece; the name gives the first recovery block
        // and the number of blocks, so vol1+1 holds one block, number 1.
        QCOMPARE(RecoveryFiles(),
                 (QStringList{"photo.jpg.par2", "photo.jpg.vol0+1.par2", "photo.jpg.vol1+1.par2"}));
        // Kept before the deletion, to compare with what the join rebuilds.
        const QByteArray second = TestFiles::Read(dir.filePath("photo.jpg.002"));
        const QByteArray sixth = TestFiles::Read(dir.filePath("photo.jpg.006"));
        QVERIFY(QFile::remove(dir.filePath("photo.jpg.002")));
        QVERIFY(QFile::remove(dir.filePath("photo.jpg.006")));

        frm->pgcMain->setCurrentWidget(frm->TabSheet2);
        FileDialog::SetNextFileName(dir.filePath("photo.jpg.001"));
        QTest::mouseClick(frm->cmdBrowseJoin, Qt::LeftButton);
        const QString back = dir.filePath("back");
        QVERIFY(QDir().mkpath(back));
        FileDialog::SetNextDirectory(back);
        QTest::mouseClick(frm->cmdBrowseJoinFolder, Qt::LeftButton);
        QTest::mouseClick(frm->cmdJoin, Qt::LeftButton);
        WaitForJobsToEnd();

        QCOMPARE(TestFiles::Read(back + "/photo.jpg"), bytes);
        // The join puts the rebuilt pieces back beside the others, not only their bytes into the
        // joined file.
        QCOMPARE(TestFiles::Read(dir.filePath("photo.jpg.002")), second);
        QCOMPARE(TestFiles::Read(dir.filePath("photo.jpg.006")), sixth);
        QCOMPARE(boxes,
                 (QStringList{QString(LangKey::MSG_SPLIT_SUCCESS.builtIn) +
                                  "\nWith the recovery files of photo.jpg.par2, any 2 of the "
                                  "pieces can be lost or damaged and rebuilt.",
                              QString(LangKey::MSG_JOIN_SUCCESS.builtIn) +
                                  "\nRebuilt from the recovery files: photo.jpg.002, "
                                  "photo.jpg.006.\nThe joined file matches photo.jpg.md5."}));
    }

    // Too many pieces lost: the join says both counts and writes nothing.
    void joinWithTooFewRecoveryPiecesWritesNothing() {
        TestFiles::Write(dir.filePath("photo.jpg"), TestFiles::Pattern(30 * 1024 + 5, 4));
        SplitThroughTheWindow("photo.jpg", "1");
        QVERIFY(QFile::remove(dir.filePath("photo.jpg.003")));
        QVERIFY(QFile::remove(dir.filePath("photo.jpg.004")));
        const QString back = dir.filePath("back");
        QVERIFY(QDir().mkpath(back));
        frm->txtJoinPath->setText(dir.filePath("photo.jpg.001"));
        frm->txtJoinDestination->setText(back + "/");
        QTest::mouseClick(frm->cmdJoin, Qt::LeftButton);
        WaitForJobsToEnd();

        // The first box is the split's success, the second the join's refusal.
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1], QString(LangKey::MSG_JOIN_ERROR.builtIn) + "\n" +
                               dir.filePath("photo.jpg.par2") +
                               ": damaged or missing pieces: 2; the recovery files can rebuild "
                               "only 1");
        // Hidden files are listed too, so a leftover whose name starts with a dot would also fail
        // the test.
        QCOMPARE(QDir(back).entryList(QDir::Files | QDir::Hidden), QStringList());
        // One of the two pieces could have been rebuilt, but the set is left as it was.
        QVERIFY(!QFile::exists(dir.filePath("photo.jpg.003")));
    }

    void noRecoveryPiecesByDefaultAndTheCountIsRemembered() {
        QCOMPARE(frm->spnRecovery->value(), 0);
        TestFiles::Write(dir.filePath("photo.jpg"), TestFiles::Pattern(9000, 4));
        SplitThroughTheWindow("photo.jpg", "0");
        QCOMPARE(RecoveryFiles(), QStringList());
        QCOMPARE(boxes, QStringList{LangKey::MSG_SPLIT_SUCCESS.builtIn});

        // Set without a split: closing and opening the window is enough for the count to be kept.
        frm->spnRecovery->setValue(3);
        QVERIFY(Close());
        QVERIFY(Open());
        QCOMPARE(frm->spnRecovery->value(), 3);
    }
};

QTEST_MAIN(TestRecoveryPieces)
#include "tst_RecoveryPieces.moc"
