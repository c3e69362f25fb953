/*
 * Checks where the window puts the file names it is started with. The files are made once for the
 * whole run, while each row gets a new window and the test folder as its working folder. A test
 * brings up TabSheet3, puts the real folder in place of "@", calls OpenStartFiles and compares the
 * window's state as the one text that Fields builds, so a field filled by mistake fails the test
 * just as an empty one does.
 */
#include "lang/LangKeys.h"
#include "support/TestFiles.h"
#include "support/WindowFixture.h"
#include "window/StartFiles.h"
#include "window/TfrmMain.h"

#include <QtTest>
#include <cerrno>
#include <cstring>

// The window started with files, as a file manager's "Open With" and the menu items start it.
class TestStartFiles : public QObject, WindowFixture {
    Q_OBJECT

    QTemporaryDir dir;
    // Kept as bytes, since one of the file names is not valid UTF-8 and would not survive as text.
    QByteArray folder; // the test folder's path, ending in "/"

    // The tab on show and every field that a start may fill, in one text.
    QByteArray Fields() const {
        // Seven parts make six bars: the tab, the source file, the split's destination, the piece
        // to join, the join's destination, the file to check and its checksum. A window with
        // nothing filled gives the tab's name and "||||||".
        return QByteArrayList{frm->pgcMain->currentWidget()->objectName().toUtf8(),
                              frm->txtSourceFile->path(),
                              frm->txtSplitDestination->path(),
                              frm->txtJoinPath->path(),
                              frm->txtJoinDestination->path(),
                              frm->txtFileChecksum->path(),
                              frm->txtMD5->text().toUtf8()}
            .join('|');
    }
    // "@" in `text` stands for the test folder.
    QByteArray InFolder(QByteArray text) const { return text.replace('@', folder); }

private slots:
    // Every file holds the same three bytes, so one known checksum serves all the rows that ask
    // for one.
    void initTestCase() {
        folder = QFile::encodeName(dir.path()) + '/';
        for (const QByteArray name :
             {"movie.mkv", "movie.mkv.001", "movie.mkv.0012", "backup.000", "split", "bad\xff.bin"})
            TestFiles::WriteRaw(folder + name, "abc");
        QVERIFY(QDir().mkpath(dir.filePath("folder")));
        // A link whose target does not exist: the name is in the folder, but opening it finds no
        // file.
        QVERIFY(QFile::link(dir.filePath("gone"), dir.filePath("dangling")));
    }
    void init() {
        QVERIFY(Open());
        // The rows with relative names count on this folder being the current one when
        // OpenStartFiles runs.
        QVERIFY(QDir::setCurrent(dir.path()));
    }
    void cleanup() {
        QTRY_VERIFY(frm->Button1->isEnabled());
        QVERIFY(Close());
    }

    void fillsTheTabThatTheFileAsksFor_data() {
        QTest::addColumn<QByteArrayList>("arguments"); // "@" stands for the test folder
        QTest::addColumn<QByteArray>("fields");
        // The MD5 digest of "abc", in the capitals in which the window shows it.
        const QByteArray abc = "900150983CD24FB0D6963F7D28E17F72";
        QTest::newRow("the first piece of a set")
            << QByteArrayList{"@movie.mkv.001"} << QByteArray("TabSheet2|||@movie.mkv.001|@||");
        // Four digits also make a piece's number, and a later piece goes into the field as given,
        // not swapped for the first.
        QTest::newRow("a later piece of a set")
            << QByteArrayList{"@movie.mkv.0012"} << QByteArray("TabSheet2|||@movie.mkv.0012|@||");
        QTest::newRow("another file")
            << QByteArrayList{"@movie.mkv"} << QByteArray("TabSheet1|@movie.mkv|@||||");
        // Pieces are numbered from 1, so .000 is an ordinary file to split.
        QTest::newRow("a number that no piece has")
            << QByteArrayList{"@backup.000"} << QByteArray("TabSheet1|@backup.000|@||||");
        QTest::newRow("a name relative to the working folder")
            << QByteArrayList{"movie.mkv.001"} << QByteArray("TabSheet2|||@movie.mkv.001|@||");
        // The "./" stays in both paths: the folder is put in front of the name as it was given.
        QTest::newRow("a file named like a command")
            << QByteArrayList{"./split"} << QByteArray("TabSheet1|@./split|@./||||");
        QTest::newRow("a name that is not UTF-8")
            << QByteArrayList{"@bad\xff.bin"} << QByteArray("TabSheet1|@bad\xff.bin|@||||");
        QTest::newRow("the checksum option")
            << QByteArrayList{"--checksum", "@movie.mkv"} << "TabSheet4|||||@movie.mkv|" + abc;
        // The option outweighs the name: a piece goes to the checksum tab, not to the Joiner.
        QTest::newRow("the checksum option for a piece")
            << QByteArrayList{"--checksum", "movie.mkv.001"}
            << "TabSheet4|||||@movie.mkv.001|" + abc;
        // As several dropped files are.
        QTest::newRow("two files")
            << QByteArrayList{"@movie.mkv", "@movie.mkv.001"} << QByteArray("TabSheet3||||||");
        QTest::newRow("the checksum option with two files")
            << QByteArrayList{"--checksum", "@movie.mkv", "@split"}
            << QByteArray("TabSheet4||||||");
        // The option brings up its tab even with no file to fill in.
        QTest::newRow("the checksum option alone")
            << QByteArrayList{"--checksum"} << QByteArray("TabSheet4||||||");
        QTest::newRow("nothing") << QByteArrayList{} << QByteArray("TabSheet3||||||");
    }
    void fillsTheTabThatTheFileAsksFor() {
        QFETCH(QByteArrayList, arguments);
        QFETCH(QByteArray, fields);
        // The About tab on show, which only a file changes.
        frm->pgcMain->setCurrentWidget(frm->TabSheet3);
        for (QByteArray& argument : arguments)
            argument = InFolder(argument);

        OpenStartFiles(*frm, arguments);

        // Tried repeatedly, since the checksum appears only some time after the call returns.
        QTRY_COMPARE(Fields(), InFolder(fields));
        QCOMPARE(boxes, QStringList());
    }

    void aNameOfNoFileSaysWhyAndFillsNothing_data() {
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addColumn<QString>("shown"); // the path in the message
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("tab");
        // The expected reason is the system's own text for the error, asked for here instead of
        // written out.
        const QString missing = std::strerror(ENOENT);
        QTest::newRow("no such file")
            << QByteArrayList{"@nothing.mkv"} << "@nothing.mkv" << missing << "TabSheet3";
        // A relative name appears in the message with the folder in front.
        QTest::newRow("no such piece")
            << QByteArrayList{"nothing.mkv.001"} << "@nothing.mkv.001" << missing << "TabSheet3";
        QTest::newRow("a link to nothing")
            << QByteArrayList{"@dangling"} << "@dangling" << missing << "TabSheet3";
        QTest::newRow("a folder") << QByteArrayList{"@folder"} << "@folder"
                                  << QString(std::strerror(EISDIR)) << "TabSheet3";
        // It exists and is no folder, so no system error fits; the reason is the program's own
        // text.
        QTest::newRow("a device") << QByteArrayList{"/dev/null"} << "/dev/null"
                                  << LangKey::MSG_REASON_NOT_A_FILE.builtIn << "TabSheet3";
        // The tab still changes to the one that the option asks for, though its field stays empty.
        QTest::newRow("the checksum option") << QByteArrayList{"--checksum", "@nothing.mkv"}
                                             << "@nothing.mkv" << missing << "TabSheet4";
    }
    void aNameOfNoFileSaysWhyAndFillsNothing() {
        QFETCH(QByteArrayList, arguments);
        QFETCH(QString, shown);
        QFETCH(QString, reason);
        QFETCH(QString, tab);
        frm->pgcMain->setCurrentWidget(frm->TabSheet3);
        for (QByteArray& argument : arguments)
            argument = InFolder(argument);

        OpenStartFiles(*frm, arguments);

        // Checked at once, without a wait: the refusal is given before OpenStartFiles returns.
        QCOMPARE(boxes, QStringList{QStringLiteral("%1\n%2: %3")
                                        .arg(LangKey::MSG_FILE_ERROR.builtIn,
                                             QString::fromUtf8(InFolder(shown.toUtf8())), reason)});
        QCOMPARE(kinds, QList{MessageBox::Kind::Warning});
        // Just the tab and six bars: no field was filled.
        QCOMPARE(Fields(), tab.toUtf8() + "||||||");
    }
};

QTEST_MAIN(TestStartFiles)
#include "tst_StartFiles.moc"
