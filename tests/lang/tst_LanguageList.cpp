/*
 * Checks the way from a folder of language files to the text that the program shows: the listing,
 * the start-up choice among the names listed, and the file that the lookups then read.
 * ProgramFolder lays out a temporary program folder and makes it the process's own for as long as
 * it lives. As each of its language files holds its own file name as a text, the text looked up
 * tells which file was read.
 */
#include "lang/LangText.h"
#include "lang/LanguageList.h"
#include "support/TestFiles.h"

#include <QtTest>

// Lays out a program folder whose Langs folder holds the given entries; an entry ending in "/"
// is a folder, every other one a language file whose CMD_SPLIT text is its own file name.
class ProgramFolder {
public:
    explicit ProgramFolder(const QStringList& entries) {
        // Comes before any use of LanguageFolder(), which is built from the app folder. The slash
        // at the end is needed, since "Langs/" is appended as it stands.
        SetAppFolderForTesting(dir.path() + u'/');
        // With no entries not even the Langs folder is made, which the row "no Langs folder"
        // relies on.
        if (entries.isEmpty())
            return;
        QDir(dir.path()).mkpath("Langs");
        for (const QString& entry : entries) {
            if (entry.endsWith(u'/'))
                QDir(LanguageFolder()).mkpath(entry);
            else
                TestFiles::Write(LanguageFolder() + entry,
                                 "[Language]\nCMD_SPLIT=" + entry.toUtf8());
        }
    }
    // The app folder is shared by the whole process, so only one ProgramFolder may live at a time.
    // Clearing it brings back the folder of the executable.
    ~ProgramFolder() { SetAppFolderForTesting({}); }
    QString Path() const { return dir.path(); }

private:
    // Removed only after the destructor's body has run, so the app folder no longer points here by
    // then.
    QTemporaryDir dir;
};

class TestLanguageList : public QObject {
    Q_OBJECT
private slots:
    void fileNameWithoutExt_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("path") << "/opt/pellacorn/Langs/English.ini"
                              << "English";
        QTest::newRow("only the last extension goes") << "Chinese.Simplified.ini"
                                                      << "Chinese.Simplified";
        QTest::newRow("extension only") << "Langs/.ini"
                                        << "";
        QTest::newRow("no extension") << "Langs/README"
                                      << "README";
        // The folders must go before the extension does: cutting at the last dot of the whole path
        // would leave "/a".
        QTest::newRow("dot in a folder name") << "/a.d/README"
                                              << "README";
        QTest::newRow("trailing dot") << "name."
                                      << "name";
        // Only a slash separates folders here; taking the backslash for a separator too would give
        // "a".
        QTest::newRow("colon and backslash are name characters") << "C:\\x\\a.ini"
                                                                 << "C:\\x\\a";
        QTest::newRow("empty") << ""
                               << "";
    }
    void fileNameWithoutExt() {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(FileNameWithoutExt(path), name);
    }

    void appFolder() {
        {
            ProgramFolder folder({});
            QCOMPARE(GetAppFolder(), folder.Path() + "/");
            QCOMPARE(LanguageFolder(), folder.Path() + "/Langs/");
        }
        // With the block's ProgramFolder gone, the app folder is the real one again, and the
        // running test program must be found in it.
        const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        QVERIFY(GetAppFolder().endsWith(u'/'));
        QVERIFY(QFileInfo(GetAppFolder() + executable).isFile());
    }

    // From the listing through the start-up choice to the file that the lookups then read.
    void startUp_data() {
        // `selected` is an index into `listed`, or -1 for no choice. `textRead` is the name of the
        // file read, or "Split" when the lookup falls back to the built-in text.
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("textRead");

        const QStringList two{"English.ini", "Deutsch.ini"};
        QTest::newRow("nothing remembered: English")
            << two << "" << QStringList{"Deutsch", "English"} << 1 << "English.ini";
        QTest::newRow("remembered Deutsch")
            << two << "Deutsch" << QStringList{"Deutsch", "English"} << 0 << "Deutsch.ini";
        // A remembered name must match exactly. English is chosen only when nothing is remembered,
        // so "deutsch" selects none, and the empty name leads to Langs/.ini, which does not exist
        // here.
        QTest::newRow("remembered in other case: none, not English")
            << two << "deutsch" << QStringList{"Deutsch", "English"} << -1 << "Split";
        QTest::newRow("remembered file gone")
            << QStringList{"English.ini"} << "Deutsch" << QStringList{"English"} << -1 << "Split";
        QTest::newRow("two dots in the name")
            << QStringList{"Chinese.Simplified.ini"} << "Chinese.Simplified"
            << QStringList{"Chinese.Simplified"} << 0 << "Chinese.Simplified.ini";
        // The list drops the suffix, so the path has to be found again from "English" alone,
        // although the file ends in ".INI".
        QTest::newRow("suffix in capitals")
            << QStringList{"English.INI"} << "" << QStringList{"English"} << 0 << "English.INI";
        // Both files give the name "English". The choice falls on index 1, but the path is built
        // from the name, and of the two files the one ending in ".ini" is read.
        QTest::newRow("both suffixes: last listed wins, exact file read")
            << QStringList{"English.ini", "English.INI"} << "" << QStringList{"English", "English"}
            << 1 << "English.ini";
        QTest::newRow("hidden file listed; folders and other names not")
            << QStringList{".Hidden.ini", "Old.ini/", "readme.txt", "English.ini.bak",
                           "Deutsch.Ini"}
            << ".Hidden" << QStringList{".Hidden", "Deutsch"} << 0 << ".Hidden.ini";
        // "Klingon" is not listed, so the index is -1 and the chosen name is empty. The path of an
        // empty name is Langs/.ini, which exists in this row and is read.
        QTest::newRow("file named .ini: empty name, read when none selected")
            << QStringList{".ini", "English.ini"} << "Klingon" << QStringList{"", "English"} << -1
            << ".ini";
        // A sort by character code would put the capitals first: English, Zulu, deutsch.
        QTest::newRow("sorted without regard to case")
            << QStringList{"Zulu.ini", "deutsch.ini", "English.ini"} << ""
            << QStringList{"deutsch", "English", "Zulu"} << 1 << "English.ini";
        // The Cyrillic letter U+0420 comes before the Chinese character U+7B80, so the remembered
        // name is at index 1.
        QTest::newRow("names in their own script")
            << QStringList{QString::fromUtf8("简体中文.ini"), QString::fromUtf8("Русский.ini")}
            << QString::fromUtf8("简体中文")
            << QStringList{QString::fromUtf8("Русский"), QString::fromUtf8("简体中文")} << 1
            << QString::fromUtf8("简体中文.ini");
        QTest::newRow("no Langs folder") << QStringList{} << "" << QStringList{} << -1 << "Split";
    }
    void startUp() {
        QFETCH(QStringList, entries);
        QFETCH(QString, remembered);
        QFETCH(QStringList, listed);
        QFETCH(int, selected);
        QFETCH(QString, textRead);

        ProgramFolder folder(entries);
        const QStringList names = ListLanguageFiles(LanguageFolder());
        QCOMPARE(names, listed);
        QCOMPARE(StartLanguageIndex(names, remembered), selected);

        // An index of -1 must not reach the list; it becomes the empty name.
        const QString chosen = selected >= 0 ? names[selected] : QString();
        SetLangFile(LanguageFilePath(chosen));
        QCOMPARE(GetLangText("CMD_SPLIT", "Split"), textRead);
    }

    void chosenFileRemovedAfterListing() {
        ProgramFolder folder({"English.ini", "Deutsch.ini"});
        const QStringList names = ListLanguageFiles(LanguageFolder());
        QVERIFY(QFile::remove(LanguageFolder() + "Deutsch.ini"));
        // The names were listed before the file went, so "Deutsch" is still found at index 0. The
        // path is set although nothing is there, and only the lookup falls back to the built-in
        // text.
        SetLangFile(LanguageFilePath(names[StartLanguageIndex(names, "Deutsch")]));
        QCOMPARE(LangFile(), LanguageFolder() + "Deutsch.ini");
        QCOMPARE(GetLangText("CMD_SPLIT", "Split"), QString("Split"));
    }

    void listingOfNoFolder_data() {
        QTest::addColumn<QString>("folder");
        // QDir takes an empty path for the current folder, so this text needs a check of its own
        // before anything is listed.
        QTest::newRow("empty text") << QString();
        QTest::newRow("missing") << "/nonexistent/Langs/";
        QTest::newRow("a file") << QCoreApplication::applicationFilePath();
    }
    void listingOfNoFolder() {
        QFETCH(QString, folder);
        // The current folder holds a language file, so a fall-back to it would show.
        QTemporaryDir current;
        TestFiles::Write(current.filePath("English.ini"), "");
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(current.path()));
        const QStringList names = ListLanguageFiles(folder);
        // The old folder is restored before the comparison, since a failed QCOMPARE leaves the
        // function and later tests would run in a folder already removed.
        QVERIFY(QDir::setCurrent(previous));
        QCOMPARE(names, QStringList());
    }
};

QTEST_GUILESS_MAIN(TestLanguageList)
#include "tst_LanguageList.moc"
