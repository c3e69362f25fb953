/*
 * Checks how the window takes its texts from the .ini files in a Langs folder and how it remembers
 * the chosen language in QSettings. init() puts both back to a known state before each test: no
 * stored choice, and one English and one German file written by LanguageFile(). Tests that need
 * another stored value or another file content must therefore write it before Open(), which plays
 * a program start. The checks then compare captions, message boxes and the stored name with the
 * tagged texts.
 */
#include "jobs/SplitWorker.h"
#include "lang/LangKeys.h"
#include "lang/LangText.h"
#include "lang/LanguageList.h"
#include "support/TestFiles.h"
#include "support/WindowFixture.h"
#include "window/TfrmMain.h"

#include <QSettings>
#include <QtTest>

namespace {

// Asks QSettings for the path instead of spelling it out, so that init() deletes, and the test of
// an unreadable value overwrites, the very file that the settings are read from.
QString StorePath() {
    return QSettings(QStringLiteral("Orbelline"), QStringLiteral("Cleftware")).fileName();
}

// LanguageFile("EN") gives lines such as "CMD_CANCEL=EN CMD_CANCEL". The split button has two
// keys, CMD_SPLIT and cmdSplit.Caption, which both read "EN split" unless splitCaption makes the
// second one differ.
QByteArray LanguageFile(const QByteArray& tag, const QByteArray& splitCaption = {}) {
    // Every text carries the language's tag, so a text from the wrong file shows.
    QByteArray ini = "[Language]\n";
    for (const char* key :
         {"Tabsheet1.Caption", "Tabsheet2.Caption", "Tabsheet4.Caption", "Tabsheet5.Caption",
          "Tabsheet3.Caption", "txtSourceFile.SubLabel.Caption", "txtSize.SubLabel.Caption",
          "txtMD5.SubLabel.Caption", "cmdExitSplit.Caption", "imgDonate.Hint", "CMD_CANCEL",
          "MSG_CHUNK_IS_ZERO", "MSG_SPLIT_CANCEL"})
        ini += QByteArray(key) + "=" + tag + " " + key + "\n";
    ini += "CMD_SPLIT=" + tag + " split\n";
    ini += "cmdSplit.Caption=" + (splitCaption.isEmpty() ? tag + " split" : splitCaption) + "\n";
    return ini;
}

} // namespace

class TestLanguageTab : public QObject, WindowFixture {
    Q_OBJECT

    QTemporaryDir program;

    QString LangsFolder() const { return program.path() + "/Langs/"; }
    QStringList Languages() const {
        QStringList names;
        for (int i = 0; i < frm->cbLang->count(); ++i)
            names << frm->cbLang->itemText(i);
        return names;
    }
    // The default "<absent>" tells a missing entry from a stored empty name, which some tests
    // expect.
    QString Remembered() const {
        return QSettings(QStringLiteral("Orbelline"), QStringLiteral("Cleftware"))
            .value("Lang", "<absent>")
            .toString();
    }

private slots:
    void initTestCase() { SetAppFolderForTesting(program.path() + "/"); }
    void init() {
        QFile::remove(StorePath());
        // Tests rewrite the language files, so the whole folder is built anew and no changed text
        // leaks into the next test.
        QDir(LangsFolder()).removeRecursively();
        QVERIFY(QDir().mkpath(LangsFolder()));
        TestFiles::Write(LangsFolder() + "English.ini", LanguageFile("EN"));
        TestFiles::Write(LangsFolder() + "Deutsch.ini", LanguageFile("DE"));
        QVERIFY(QDir().mkpath(LangsFolder() + "Old.ini")); // a folder is no language
    }
    void cleanup() { QVERIFY(Close()); }

    void firstStartChoosesEnglishAndRemembersIt() {
        QVERIFY(Open());
        // The entries are file names without ".ini", in alphabetical order although English.ini
        // was written first.
        QCOMPARE(Languages(), (QStringList{"Deutsch", "English"}));
        QCOMPARE(frm->cbLang->currentText(), QString("English"));
        QCOMPARE(Remembered(), QString("English"));
        QCOMPARE(frm->pgcMain->tabText(0), QString("  EN Tabsheet1.Caption  "));
        QCOMPARE(frm->cmdSplit->text(), QString("EN split"));
    }

    void choiceAppliesAtOnceAndIsTakenAgainAtTheNextStart() {
        QVERIFY(Open());
        frm->cbLang->setCurrentText("Deutsch");

        QCOMPARE(Remembered(), QString("Deutsch"));
        QStringList tabs;
        for (int i = 0; i < frm->pgcMain->count(); ++i)
            tabs << frm->pgcMain->tabText(i);
        // The captions follow the order of the tabs, not of the numbers: Tabsheet3 stands last.
        // The two spaces on either side are not in the file; the window adds them.
        QCOMPARE(tabs, (QStringList{"  DE Tabsheet1.Caption  ", "  DE Tabsheet2.Caption  ",
                                    "  DE Tabsheet4.Caption  ", "  DE Tabsheet5.Caption  ",
                                    "  DE Tabsheet3.Caption  "}));
        QCOMPARE(frm->txtSourceFileLabel->text(), QString("DE txtSourceFile.SubLabel.Caption"));
        QCOMPARE(frm->txtSizeLabel->text(), QString("DE txtSize.SubLabel.Caption"));
        QCOMPARE(frm->txtMD5Label->text(), QString("DE txtMD5.SubLabel.Caption"));
        QCOMPARE(frm->cmdExitSplit->text(), QString("DE cmdExitSplit.Caption"));
        QCOMPARE(frm->imgDonate->toolTip(), QString("DE imgDonate.Hint"));
        // Absent keys keep their built-in texts; fixed texts never change.
        QCOMPARE(frm->txtSplitDestinationLabel->text(), QString("Destination folder:"));
        QCOMPARE(frm->windowTitle(), QString("Pellacorn v1.6"));
        QCOMPARE(frm->cmdSplitBrowse->text(), QString("..."));
        QCOMPARE(frm->cmbSizeFormat->itemText(0), QString("KBs"));
        QCOMPARE(frm->Label7->text(), QString("v1.6.0.0 (26 January 2015)"));

        // A second start within one test: init() does not run in between, so the stored choice is
        // still there.
        QVERIFY(Open());
        QCOMPARE(frm->cbLang->currentText(), QString("Deutsch"));
        QCOMPARE(frm->cmdSplit->text(), QString("DE split"));
    }

    void rememberedNameMatchingNoFileSelectsNothing_data() {
        QTest::addColumn<QString>("remembered");
        QTest::newRow("other letter case") << "deutsch";
        QTest::newRow("file gone since") << "Italiano";
    }
    // Names must match exactly, so "deutsch" does not find Deutsch.ini. The list then stands at
    // -1, the empty name is stored and the language path shrinks to ".ini" in the folder. No such
    // file exists, so the button shows its built-in "Split". At the next start the stored empty
    // name counts as no choice, and English is selected again.
    void rememberedNameMatchingNoFileSelectsNothing() {
        QFETCH(QString, remembered);
        QSettings(QStringLiteral("Orbelline"), QStringLiteral("Cleftware"))
            .setValue("Lang", remembered);
        QVERIFY(Open());
        QCOMPARE(frm->cbLang->currentIndex(), -1);
        QCOMPARE(Remembered(), QString(""));
        QCOMPARE(LangFile(), LangsFolder() + ".ini");
        QCOMPARE(frm->cmdSplit->text(), QString("Split"));

        QVERIFY(Open());
        QCOMPARE(frm->cbLang->currentText(), QString("English"));
    }

    void messagesFollowTheLanguageFileOnDisk() {
        QVERIFY(Open());
        frm->cbLang->setCurrentText("Deutsch");
        const QString source = program.filePath("data.bin");
        TestFiles::Write(source, "bytes");
        frm->txtSourceFile->setText(source);
        frm->txtSplitDestination->setText(program.path() + "/");
        // A size of 0 makes each click end in a message, so the button can be clicked twice
        // without starting a split.
        frm->txtSize->setText("0");

        QTest::mouseClick(frm->cmdSplit, Qt::LeftButton);
        // Turns the line "MSG_CHUNK_IS_ZERO=DE MSG_CHUNK_IS_ZERO" into
        // "MSG_CHUNK_IS_ZERO=changed". The language is not chosen again, so the second box shows
        // the new text only if messages are read from the file when they are shown.
        TestFiles::Write(LangsFolder() + "Deutsch.ini",
                         LanguageFile("DE").replace("DE MSG_CHUNK_IS_ZERO", "changed"));
        QTest::mouseClick(frm->cmdSplit, Qt::LeftButton);

        QCOMPARE(boxes, (QStringList{"DE MSG_CHUNK_IS_ZERO", "changed"}));
    }

    // The button's caption decides what a click means: only the CMD_SPLIT text starts a split.
    // Here the caption is "&EN split" and CMD_SPLIT is "EN split", so the first click counts as a
    // cancel, and it leaves the CMD_SPLIT text on the button.
    void firstClickCancelsWhereTheTwoSplitCaptionsDiffer() {
        TestFiles::Write(LangsFolder() + "English.ini", LanguageFile("EN", "&EN split"));
        QVERIFY(Open());
        QCOMPARE(frm->cmdSplit->text(), QString("&EN split"));

        QTest::mouseClick(frm->cmdSplit, Qt::LeftButton);
        QCOMPARE(boxes, QStringList{"EN MSG_SPLIT_CANCEL"});
        QCOMPARE(frm->cmdSplit->text(), QString("EN split"));
        QVERIFY(!frm->SplitRunning);
    }

    void languageChosenDuringASplitKeepsItsCancelCaption() {
        QVERIFY(Open());
        const QString source = program.filePath("big.bin");
        // 1 MiB cut into parts of 1 KB makes about a thousand parts, so the split has plenty left
        // to do when the cancel comes.
        TestFiles::Write(source, TestFiles::Pattern(1024 * 1024));
        frm->txtSourceFile->setText(source);
        frm->txtSplitDestination->setText(program.path() + "/");
        frm->txtSize->setText("1");
        frm->cmbSizeFormat->setCurrentText("KBs");

        // The worker waits on the window for its first effect, so it is still running here.
        QTest::mouseClick(frm->cmdSplit, Qt::LeftButton);
        QCOMPARE(frm->cmdSplit->text(), QString("EN CMD_CANCEL"));
        frm->cbLang->setCurrentText("Deutsch");
        QCOMPARE(frm->cmdSplit->text(), QString("DE CMD_CANCEL"));

        QTest::mouseClick(frm->cmdSplit, Qt::LeftButton); // a cancel, not a second split
        QCOMPARE(boxes, QStringList{"DE MSG_SPLIT_CANCEL"});
        // The cancel does not end the worker at once; the wait keeps handling events until the
        // window has seen it finish. The caption afterwards comes from the language chosen during
        // the run.
        QTRY_VERIFY_WITH_TIMEOUT(!frm->SplitRunning, 20000);
        QCOMPARE(frm->cmdSplit->text(), QString("DE split"));
    }

    void unreadableRememberedValueKeepsTheDesignCaptions() {
        // A list is no text: reading it fails, and the start-up stops with the error box.
        QVERIFY(QDir().mkpath(QFileInfo(StorePath()).path()));
        // QSettings keeps keys without a group under [General] and reads an unquoted comma as a
        // list separator, so Lang becomes the list "a", "b".
        TestFiles::Write(StorePath(), "[General]\nLang=a, b\n");
        QVERIFY(Open());

        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.constFirst().contains("Lang"), qPrintable(boxes.constFirst()));
        QCOMPARE(frm->cbLang->currentIndex(), -1);
        // "&Split" is the design caption, unlike the built-in "Split" that a missing language file
        // gives: the start-up stopped before it set any texts.
        QCOMPARE(frm->cmdSplit->text(), QString("&Split"));
        QCOMPARE(frm->pgcMain->tabText(0), QString("  Splitter  "));

        // The first choice in the list still works.
        QSettings(QStringLiteral("Orbelline"), QStringLiteral("Cleftware")).remove("Lang");
        frm->cbLang->setCurrentText("Deutsch");
        QCOMPARE(frm->cmdSplit->text(), QString("DE split"));
    }
};

QTEST_MAIN(TestLanguageTab)
#include "tst_LanguageTab.moc"
