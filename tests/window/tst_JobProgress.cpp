#include "jobs/Progress.h"
#include "lang/LangKeys.h"
#include "support/TestFiles.h"
#include "support/WindowFixture.h"
#include "window/FileDialog.h"
#include "window/TfrmMain.h"

#include <QtTest>

// The split's and the join's bars as the user watches them: they move while a piece is copied,
// not only when it is done, and reach 100 once the whole job is.
class TestJobProgress : public QObject, WindowFixture {
    Q_OBJECT

private slots:
    // Every block of the copy is due a report, so that a small file shows what a slow disk shows
    // of a large one.
    void initTestCase() { SetProgressIntervalForTesting(0); }
    void cleanupTestCase() { SetProgressIntervalForTesting(100'000'000); }
    void init() { QVERIFY(Open()); }
    void cleanup() { QVERIFY(Close()); }

    void barsMoveInsideAPiece_data() {
        QTest::addColumn<QString>("job");
        QTest::addColumn<int>("firstPieceEnd"); // the bar's figure once the first piece is whole
        // 7 MiB of 8 MiB: 87.5 %, rounded to the even neighbour.
        QTest::newRow("split") << "split" << 88;
        QTest::newRow("join of one piece") << "join" << 100;
    }
    void barsMoveInsideAPiece() {
        QFETCH(QString, job);
        QFETCH(int, firstPieceEnd);
        const QTemporaryDir dir;
        const QByteArray bytes = TestFiles::Pattern(8 * 1024 * 1024);
        const bool split = job == "split";
        const QString file = dir.filePath(split ? "movie.bin" : "movie.bin.001");
        TestFiles::Write(file, bytes);
        QProgressBar* bar = split ? frm->SplitProgress : frm->JoinProgress;
        // The file written last, and how large it is once the job is done.
        const QString last = split ? file + ".002" : dir.filePath("joined/movie.bin");
        const qint64 lastSize = split ? 1024 * 1024 : bytes.size();
        QList<int> shown;
        qint64 lastSizeAtHundred = -1;
        connect(bar, &QProgressBar::valueChanged, this, [&](int value) {
            shown << value;
            // The worker waits while the bar moves, so the file is as far as the bar says.
            if (value == 100)
                lastSizeAtHundred = QFileInfo(last).size();
        });

        if (split) {
            FileDialog::SetNextFileName(file);
            QTest::mouseClick(frm->cmdSplitBrowse, Qt::LeftButton);
            frm->txtSize->setText("7168");
            frm->cmbSizeFormat->setCurrentText("KBs");
            QTest::mouseClick(frm->cmdSplit, Qt::LeftButton);
        } else {
            QVERIFY(QDir().mkpath(dir.filePath("joined")));
            FileDialog::SetNextFileName(file);
            QTest::mouseClick(frm->cmdBrowseJoin, Qt::LeftButton);
            frm->txtJoinDestination->setText(dir.filePath("joined") + "/");
            QTest::mouseClick(frm->cmdJoin, Qt::LeftButton);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!frm->SplitRunning && !frm->JoinRunning, 60000);

        // The piece to join came with no checksum list, and the join says so.
        QCOMPARE(boxes,
                 QStringList{
                     split ? QString(LangKey::MSG_SPLIT_SUCCESS.builtIn)
                           : LangKey::MSG_JOIN_SUCCESS.builtIn + QString('\n') +
                                 QString(LangKey::MSG_JOIN_NO_LIST.builtIn).arg("movie.bin.md5")});
        QCOMPARE(TestFiles::Read(split ? file + ".001" : dir.filePath("joined/movie.bin")),
                 split ? bytes.first(7 * 1024 * 1024) : bytes);
        const qsizetype insideFirstPiece =
            std::count_if(shown.begin(), shown.end(),
                          [&](int value) { return value > 0 && value < firstPieceEnd; });
        QVERIFY2(insideFirstPiece >= 10, qPrintable(QStringLiteral("%1 moves inside the piece: %2")
                                                        .arg(insideFirstPiece)
                                                        .arg(QDebug::toString(shown))));
        // Forward only, and 100 once everything is written.
        QVERIFY2(std::is_sorted(shown.begin(), shown.end()), qPrintable(QDebug::toString(shown)));
        QCOMPARE(shown.last(), 100);
        QCOMPARE(lastSizeAtHundred, lastSize);
        QCOMPARE(bar->value(), 100);
    }
};

QTEST_MAIN(TestJobProgress)
#include "tst_JobProgress.moc"
