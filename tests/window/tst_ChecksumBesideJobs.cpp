#include "jobs/JobThread.h"
#include "lang/LangKeys.h"
#include "support/TestFiles.h"
#include "support/WindowFixture.h"
#include "window/FileDialog.h"
#include "window/MessageBox.h"
#include "window/TfrmMain.h"

#include <QtTest>
#include <thread>

// The checksum beside the window's other work: its result is shown the moment it is ready.
class TestChecksumBesideJobs : public QObject, WindowFixture {
    Q_OBJECT

    QTemporaryDir dir;
    // A checksum's worker that the test holds back; run at the latest when the test ends.
    std::function<void()> checksumWorker;

private slots:
    void init() { QVERIFY(Open()); }
    void cleanup() {
        SetThreadStarter({});
        if (checksumWorker)
            std::thread(std::exchange(checksumWorker, {})).join();
        QVERIFY(Close());
    }

    // The split's box opens while the checksum runs, and is still open when the digest is done.
    void resultIsShownWhileAnotherJobsBoxIsOpen() {
        const QString hashed = dir.filePath("hashed.bin");
        TestFiles::Write(hashed, "abc");
        const QString split = dir.filePath("split.bin");
        TestFiles::Write(split, TestFiles::Pattern(3000));

        // The checksum's worker is held until the split's box is open; the split's runs as usual.
        SetThreadStarter([&](std::function<void()>& body) {
            if (!checksumWorker) {
                checksumWorker = std::move(body);
                return 0;
            }
            std::thread(std::move(body)).detach();
            return 0;
        });
        bool shownWithinASecond = false;
        bool buttonBackWithIt = false;
        MessageBox::SetAnswerer([&](MessageBox::Kind, const QString& text) {
            boxes << text;
            if (!checksumWorker)
                return;
            // The worker runs to its end here, while the box is open; it posts its result and
            // waits for nothing.
            std::thread(std::exchange(checksumWorker, {})).join();
            // The box's own event loop meanwhile, as long as the user leaves it open.
            shownWithinASecond = QTest::qWaitFor(
                [&] { return frm->txtMD5->text() == "900150983CD24FB0D6963F7D28E17F72"; }, 1000);
            buttonBackWithIt = frm->Button1->isEnabled();
        });

        // The split starts once the checksum runs, as a click on the other tab would start it.
        QTimer::singleShot(0, frm.get(), [&] {
            FileDialog::SetNextFileName(split);
            QTest::mouseClick(frm->cmdSplitBrowse, Qt::LeftButton);
            frm->txtSize->setText("1");
            frm->cmbSizeFormat->setCurrentText("KBs");
            QTest::mouseClick(frm->cmdSplit, Qt::LeftButton);
        });
        frm->CalculateFileChecksum(QFile::encodeName(hashed));
        QTRY_VERIFY_WITH_TIMEOUT(!frm->SplitRunning && frm->Button1->isEnabled(), 20000);

        QCOMPARE(boxes, QStringList{LangKey::MSG_SPLIT_SUCCESS.builtIn});
        QVERIFY(shownWithinASecond);
        QVERIFY(buttonBackWithIt);
        QVERIFY(!frm->Timer1->isActive());
        QCOMPARE(frm->txtMD5->text(), QString("900150983CD24FB0D6963F7D28E17F72"));
    }
};

QTEST_MAIN(TestChecksumBesideJobs)
#include "tst_ChecksumBesideJobs.moc"
