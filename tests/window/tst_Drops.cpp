/*
 * Sends drag-and-drop events to the real main window and checks which fields a dropped path
 * changes, and how split, join and checksum runs deal with it. initTestCase makes the shared files
 * once; init and cleanup open and close the window around each test row. The table tests compare
 * one text of seven fields, so an unwanted change in a neighbouring field fails them too. The
 * later tests drop while a job runs, or take one file through split, join and checksum, each stage
 * using what the one before wrote.
 */
#include "jobs/SplitWorker.h"
#include "lang/LangKeys.h"
#include "support/TestFiles.h"
#include "support/WindowFixture.h"
#include "window/TfrmMain.h"

#include <QCryptographicHash>
#include <QMimeData>
#include <QtTest>

namespace {

// Drops `data` onto `target` the way the platform does: through the window, which picks the
// widget under the pointer.
void Drop(TfrmMain& frm, QWidget* target, QMimeData* data) {
    const QPointF at = target->mapTo(&frm, target->rect().center());
    // The window chooses its drag target on enter and move and delivers the drop there, so a drop
    // sent without them would reach no widget.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frm.windowHandle(), &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frm.windowHandle(), &move);
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frm.windowHandle(), &drop);
}

// The caller owns the result and must keep it alive through Drop, since the events hold only a
// pointer to it.
QMimeData* Files(const QStringList& paths) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

} // namespace

class TestDrops : public QObject, WindowFixture {
    Q_OBJECT

    QTemporaryDir dir;
    QString file;
    QString longFile; // a path of more than 1,023 characters, whose first 1,023 name another file

    // Every field that a drop may change, in one text.
    QString Fields() const {
        // The order is source, split destination, size, join path, join destination, checksum
        // path, digest. After init an untouched window reads "|/kept/|100||/kept/||".
        return QStringList{frm->txtSourceFile->text(),
                           frm->txtSplitDestination->text(),
                           frm->txtSize->text(),
                           frm->txtJoinPath->text(),
                           frm->txtJoinDestination->text(),
                           frm->txtFileChecksum->text(),
                           frm->txtMD5->text()}
            .join('|');
    }

private slots:
    void initTestCase() {
        file = dir.filePath("dropped.txt");
        TestFiles::Write(file, "abc");
        QVERIFY(QFile::link(file, dir.filePath("link.txt")));
        QVERIFY(QDir().mkpath(dir.filePath("folder")));
        QString deep = dir.path();
        // Each round adds 101 characters, so from a shorter start `deep` ends between 900 and
        // 1,000 long and the file's path has at least 1,101. The cut at 1,023 therefore falls
        // inside the last name, and both files share a folder.
        while (deep.size() < 900)
            deep += "/" + QString(100, 'd');
        QVERIFY(QDir().mkpath(deep));
        longFile = deep + "/" + QString(200, 'f');
        TestFiles::Write(longFile, "abc");
        // Other content than "abc", so that a path cut short would give another digest as well as
        // another field text.
        TestFiles::Write(longFile.left(1023), "a");
    }
    void init() {
        QVERIFY(Open());
        // Filled destinations make it visible if a drop overwrites them.
        frm->txtSplitDestination->setText("/kept/");
        frm->txtJoinDestination->setText("/kept/");
    }
    void cleanup() {
        // Button1 is disabled while a checksum runs, so this wait keeps the window from being
        // closed in mid-run.
        QTRY_VERIFY(frm->Button1->isEnabled());
        QVERIFY(Close());
    }

    void oneFileFillsTheFieldOfTheTabOnShow_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("onto");
        QTest::addColumn<QString>("dropped");
        QTest::addColumn<QString>("fields");
        const QString d = dir.path();
        const QString link = d + "/link.txt";
        QTest::newRow("Splitter, background")
            << 0 << "background" << file << file + "|/kept/|100||/kept/||";
        QTest::newRow("Splitter, editable size")
            << 0 << "txtSize" << file << file + "|/kept/|100||/kept/||";
        QTest::newRow("Splitter, link not followed")
            << 0 << "cmdSplit" << link << link + "|/kept/|100||/kept/||";
        QTest::newRow("Joiner, read-only edit")
            << 1 << "txtJoinDestination" << file << "|/kept/|100|" + file + "|/kept/||";
        QTest::newRow("Joiner, button")
            << 1 << "cmdJoin" << file << "|/kept/|100|" + file + "|/kept/||";
        // The digest is the MD5 of "abc", the content of both `file` and `longFile`, in upper
        // case.
        QTest::newRow("Checksum starts at once")
            << 2 << "txtMD5" << file
            << "|/kept/|100||/kept/|" + file + "|900150983CD24FB0D6963F7D28E17F72";
        QTest::newRow("Splitter, a path beyond 1,023 characters")
            << 0 << "background" << longFile << longFile + "|/kept/|100||/kept/||";
        QTest::newRow("Checksum, a path beyond 1,023 characters")
            << 2 << "background" << longFile
            << "|/kept/|100||/kept/|" + longFile + "|900150983CD24FB0D6963F7D28E17F72";
        QTest::newRow("Language tab ignores")
            << 3 << "background" << file << "|/kept/|100||/kept/||";
        QTest::newRow("About tab ignores") << 4 << "background" << file << "|/kept/|100||/kept/||";
    }
    void oneFileFillsTheFieldOfTheTabOnShow() {
        QFETCH(int, tab);
        QFETCH(QString, onto);
        QFETCH(QString, dropped);
        QFETCH(QString, fields);
        frm->pgcMain->setCurrentIndex(tab);
        QWidget* target =
            onto == "background" ? frm->pgcMain->currentWidget() : frm->findChild<QWidget*>(onto);
        QVERIFY(target);
        std::unique_ptr<QMimeData> data(Files({dropped}));

        Drop(*frm, target, data.get());

        // Retried because the digest can arrive after the drop has returned.
        QTRY_COMPARE(Fields(), fields);
    }

    void refusedDropsChangeNothing_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("no item") << "none";
        QTest::newRow("two files") << "two";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("no such file") << "missing";
        QTest::newRow("a web address") << "web";
        QTest::newRow("a file on another machine") << "remote";
        QTest::newRow("plain text") << "text";
    }
    void refusedDropsChangeNothing() {
        QFETCH(QString, what);
        auto data = std::make_unique<QMimeData>();
        if (what == "two")
            data.reset(Files({file, dir.filePath("link.txt")}));
        if (what == "folder")
            data.reset(Files({dir.filePath("folder")}));
        if (what == "missing")
            data.reset(Files({dir.filePath("nothing.txt")}));
        if (what == "web")
            data->setUrls({QUrl("https://example.org/file.txt")});
        if (what == "remote") // a path that names a file here too
            data->setUrls({QUrl("file://elsewhere.example.org" + file)});
        // The text is the path of a real file, so only its being text rather than a URL can cause
        // the refusal.
        if (what == "text")
            data->setText(file);
        const QString before = Fields();

        for (int tab : {0, 2}) {
            frm->pgcMain->setCurrentIndex(tab);
            // On either tab, one of the two targets lies on a page not shown, so its drop lands on
            // whatever the shown page has at that point.
            Drop(*frm, frm->txtSize, data.get());
            Drop(*frm, frm->txtMD5, data.get());
        }
        // Gives work that a drop may have queued the chance to run before the fields are compared.
        QCoreApplication::processEvents();

        QCOMPARE(Fields(), before);
    }

    void dropDuringASplitChangesOnlyTheField() {
        const QString source = dir.filePath("source.bin");
        const QByteArray bytes = TestFiles::Pattern(256 * 1024);
        TestFiles::Write(source, bytes);
        frm->txtSourceFile->setText(source);
        frm->txtSplitDestination->setText(dir.path() + "/");
        frm->txtSize->setText("64");
        frm->cmbSizeFormat->setCurrentText("KBs");
        QTest::mouseClick(frm->cmdSplit, Qt::LeftButton);

        std::unique_ptr<QMimeData> data(Files({file}));
        Drop(*frm, frm->TabSheet1, data.get());
        QCOMPARE(frm->txtSourceFile->text(), file);
        QTRY_VERIFY_WITH_TIMEOUT(!frm->SplitRunning, 20000);

        // 256 KB in pieces of 64 KB makes four, the last starting at byte 196,608. Its content,
        // and the absence of a piece named after `file`, show that the split kept the path it
        // started with.
        QCOMPARE(TestFiles::Read(source + ".004"), bytes.mid(3 * 64 * 1024));
        QVERIFY(!QFile::exists(file + ".001"));
    }

    // A name that is not UTF-8, such as the system allows and file managers send
    // percent-encoded, split, joined and digested by its bytes.
    void aNameThatIsNotUtf8IsTakenByItsBytes() {
        QVERIFY(QDir().mkpath(dir.filePath("raw/joined")));
        const QByteArray folder = QFile::encodeName(dir.filePath("raw"));
        const QByteArray source = folder + "/bad\xff\xfe.bin";
        const QByteArray bytes = TestFiles::Pattern(3000);
        TestFiles::WriteRaw(source, bytes);
        const auto dropOnShownTab = [this](const QByteArray& path) {
            QMimeData data;
            // The slashes stay as they are and the two bad bytes become %FF%FE, so the URL carries
            // the exact bytes of the name.
            data.setUrls({QUrl::fromEncoded("file://" + path.toPercentEncoding("/"))});
            Drop(*frm, frm->pgcMain->currentWidget(), &data);
        };

        frm->pgcMain->setCurrentWidget(frm->TabSheet1);
        dropOnShownTab(source);
        // Each bad byte shows as one U+FFFD, so this text no longer names the file; the split
        // below can find it only by the bytes of the drop.
        QCOMPARE(frm->txtSourceFile->text(), dir.filePath("raw/bad\uFFFD\uFFFD.bin"));
        frm->txtSplitDestination->setText(QFile::decodeName(folder) + "/");
        frm->txtSize->setText("1");
        frm->cmbSizeFormat->setCurrentText("KBs");
        QTest::mouseClick(frm->cmdSplit, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!frm->SplitRunning, 20000);
        // 3,000 bytes in pieces of 1,024 give 1,024, 1,024 and 952.
        QCOMPARE(TestFiles::ReadRaw(source + ".001"), bytes.first(1024));
        QCOMPARE(TestFiles::ReadRaw(source + ".003"), bytes.sliced(2048));

        frm->pgcMain->setCurrentWidget(frm->TabSheet2);
        // The second piece is dropped, yet the joined file must begin with the first.
        dropOnShownTab(source + ".002");
        frm->txtJoinDestination->setText(QFile::decodeName(folder) + "/joined/");
        QTest::mouseClick(frm->cmdJoin, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!frm->JoinRunning, 20000);
        const QByteArray joined = folder + "/joined/bad\xff\xfe.bin";
        QCOMPARE(TestFiles::ReadRaw(joined), bytes);

        frm->pgcMain->setCurrentWidget(frm->TabSheet4);
        dropOnShownTab(joined);
        QTRY_COMPARE(
            frm->txtMD5->text(),
            QString(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper()));
        // The checksum list that the split wrote, named after the file's bytes, checked the join.
        const QByteArray list = TestFiles::ReadRaw(source + ".md5");
        QVERIFY2(list.contains("  bad\xff\xfe.bin.003\n") && list.endsWith("  bad\xff\xfe.bin\n"),
                 list);
        // The box names the list by its bytes, as the terminal quotes them.
        QCOMPARE(boxes,
                 (QStringList{LangKey::MSG_SPLIT_SUCCESS.builtIn,
                              QString(LangKey::MSG_JOIN_SUCCESS.builtIn) +
                                  "\nThe joined file matches 'bad'$'\\377\\376''.bin.md5'."}));
    }

    void dropsDuringAChecksumRun() {
        const QString big = dir.filePath("big.bin");
        // 512 MiB with data only at the start: long to digest, so that the drops come in mid-run,
        // but little to store.
        TestFiles::WriteSparse(big, 512LL << 20, {0}, "head");
        frm->pgcMain->setCurrentWidget(frm->TabSheet4);
        std::unique_ptr<QMimeData> data(Files({file}));
        QString checksumFieldAfterSecondDrop, joinField;
        // Set before the run begins, the timer fires once events are processed, with the run under
        // way. The lambda stores what it sees for checks afterwards, since a failed QCOMPARE
        // inside it would leave only the lambda.
        QTimer::singleShot(0, [&] {
            Drop(*frm, frm->TabSheet4, data.get()); // ignored: a run is under way
            QCoreApplication::processEvents();
            checksumFieldAfterSecondDrop = frm->txtFileChecksum->text();
            frm->pgcMain->setCurrentWidget(frm->TabSheet2);
            Drop(*frm, frm->TabSheet2, data.get()); // handled in full
            joinField = frm->txtJoinPath->text();
        });
        frm->CalculateFileChecksum(QFile::encodeName(big));
        QTRY_VERIFY_WITH_TIMEOUT(frm->Button1->isEnabled(), 60000);

        QCOMPARE(checksumFieldAfterSecondDrop, big);
        QCOMPARE(joinField, file);
        QCOMPARE(frm->txtFileChecksum->text(), big);
        // Thirty-two hex digits show that the run ended with a digest despite the change of tab.
        QCOMPARE(frm->txtMD5->text().size(), 32);
    }
};

QTEST_MAIN(TestDrops)
#include "tst_Drops.moc"
