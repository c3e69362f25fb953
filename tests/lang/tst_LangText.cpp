/*
 * Checks the text lookups that follow one language file set for the whole process: SetLangFile
 * stores a path, and GetLangText, LangLocale and LangFile then answer from it. A test writes its
 * files into a temporary folder, sets one of them and compares what is looked up with the file's
 * entry or the built-in English. The path set outlives a test, so it is cleared before the next
 * one starts. The last test looks texts up on several threads while the path keeps changing.
 */
#include "lang/IniReader.h"
#include "lang/LangText.h"
#include "support/TestFiles.h"

#include <QtTest>
#include <atomic>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

class TestLangText : public QObject {
    Q_OBJECT
private:
    // One folder for the whole test object: the files that a _data function makes must still be
    // there when its rows run. No test may create Missing.ini here, since two of them take it to
    // be absent.
    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.filePath(name); }

private slots:
    // QtTest runs this before each data row too, so no row starts with the path of the one before.
    void init() {
        QVERIFY(dir.isValid());
        SetLangFile({});
    }

    void builtInTextWithoutReadableFile_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("no language file yet") << QString();
        QTest::newRow("missing file") << Path("Missing.ini");
        QTest::newRow("missing folder") << Path("Gone/English.ini");
        // A folder can be opened for reading like a file; only the read itself fails.
        QVERIFY(QDir(dir.path()).mkpath("Folder.ini"));
        QTest::newRow("a folder") << Path("Folder.ini");
        // A FIFO would block a reader that opened it until a writer came along.
        QCOMPARE(::mkfifo(QFile::encodeName(Path("Fifo.ini")).constData(), 0644), 0);
        QTest::newRow("a FIFO") << Path("Fifo.ini");
        // A regular file that even root cannot read: its reads fail with EIO.
        QVERIFY(QFile::link("/proc/self/mem", Path("Unreadable.ini")));
        QTest::newRow("a file whose reads fail") << Path("Unreadable.ini");
        // Root may read a file whatever its permission bits say, so the row would find "x" instead
        // of the built-in text.
        if (::geteuid() != 0) {
            TestFiles::Write(Path("Forbidden.ini"), "[Language]\nCMD_SPLIT=x\n");
            QVERIFY(QFile::setPermissions(Path("Forbidden.ini"), QFile::WriteOwner));
            QTest::newRow("a file without read permission") << Path("Forbidden.ini");
        }
    }
    void builtInTextWithoutReadableFile() {
        QFETCH(QString, path);
        SetLangFile(path);
        QCOMPARE(GetLangText("CMD_SPLIT", "Split"), QString("Split"));
        // The key brings its own built-in text, whereas the lookup above is handed one.
        QCOMPARE(GetLangText(LangKey::MSG_SELECT_FILE), QString("Select a file..."));
    }

    void entriesOfTheLanguageFile() {
        // An entry with an empty value counts as found and gives empty text, not the built-in
        // caption. CMD_JOIN stands in another section, so it stays "Join".
        TestFiles::Write(Path("Deutsch.ini"),
                         "[Language]\nCMD_SPLIT=Teilen\ncmdSplit.Caption=\n[Other]\nCMD_JOIN=x\n");
        SetLangFile(Path("Deutsch.ini"));
        QCOMPARE(GetLangText(LangKey::CMD_SPLIT), QString("Teilen"));
        QCOMPARE(GetLangText(LangKey::SplitButton), QString(""));
        QCOMPARE(GetLangText(LangKey::CMD_JOIN), QString("Join"));
        QCOMPARE(GetLangText("CMD_SPLIT", "unused"), QString("Teilen"));
    }

    void theLocaleTheFileNames() {
        // The blanks around the name and the value do not reach the result: "locale = pt_BR "
        // gives "pt_BR".
        TestFiles::Write(Path("Named.ini"), "[Language]\nCMD_SPLIT=Teilen\nlocale = pt_BR \n");
        // A locale outside the Language section does not count; the answer is empty, just as for a
        // missing file.
        TestFiles::Write(Path("Unnamed.ini"), "[Other]\nLOCALE=de\n[Language]\nCMD_SPLIT=x\n");
        SetLangFile(Path("Named.ini"));
        QCOMPARE(LangLocale(), QString("pt_BR"));
        SetLangFile(Path("Unnamed.ini"));
        QCOMPARE(LangLocale(), QString());
        SetLangFile(Path("Missing.ini"));
        QCOMPARE(LangLocale(), QString());
    }

    void everyLookupReadsTheFileAfresh() {
        const QString path = Path("Live.ini");
        TestFiles::Write(path, "[Language]\nMSG_SPLIT_SUCCESS=Before\n");
        SetLangFile(path);
        QCOMPARE(GetLangText(LangKey::MSG_SPLIT_SUCCESS), QString("Before"));
        // "After!" is as long as "Before", so a cache that noticed only a changed file size would
        // still give the old text. SetLangFile is not called again either.
        TestFiles::Write(path, "[Language]\nMSG_SPLIT_SUCCESS=After!\n");
        QCOMPARE(GetLangText(LangKey::MSG_SPLIT_SUCCESS), QString("After!"));
        QVERIFY(QFile::remove(path));
        QCOMPARE(GetLangText(LangKey::MSG_SPLIT_SUCCESS), QString("File split successfully."));
    }

    void hugeFileIsReadOnlyAsFarAsTheLimit() {
        const QString path = Path("Huge.ini");
        // The first two lines take 26 bytes and the filler alone is as long as the limit, so
        // CMD_SPLIT starts 27 bytes beyond it and is not found.
        QByteArray contents = "[Language]\nCMD_JOIN=early\n";
        contents.append(QByteArray(MaxIniFileBytes, ';'));
        contents.append("\nCMD_SPLIT=late\n");
        TestFiles::Write(path, contents);
        SetLangFile(path);
        QCOMPARE(GetLangText(LangKey::CMD_JOIN), QString("early"));
        QCOMPARE(GetLangText(LangKey::CMD_SPLIT), QString("Split"));
    }

    // Readers on several threads while the window thread switches the language: every copy of
    // the path is one of the paths set, and every lookup reads one of the two files.
    void lookupsWhileTheLanguageChanges() {
        // The names differ in length, 100 letters against 120, so a copy that mixed the length of
        // one path with the characters of the other would equal neither.
        const QString first = Path(QString(100, u'a') + ".ini");
        const QString second = Path(QString(120, u'b') + ".ini");
        TestFiles::Write(first, "[Language]\nCMD_SPLIT=first\n");
        TestFiles::Write(second, "[Language]\nCMD_SPLIT=second\n");
        SetLangFile(first);

        std::atomic<bool> switching{true};
        // The readers only count what goes wrong; the comparison waits until they have ended.
        std::atomic<int> torn{0};
        std::atomic<int> lookups{0};
        std::vector<std::thread> readers;
        for (int i = 0; i < 3; ++i) {
            readers.emplace_back([&] {
                while (switching) {
                    const QString path = LangFile();
                    const QString text = GetLangText("CMD_SPLIT", "built-in");
                    if ((path != first && path != second) || (text != "first" && text != "second"))
                        ++torn;
                    ++lookups;
                }
            });
        }
        // Goes on past 20000 switches until the readers have made 300 lookups, so that slowly
        // starting threads still overlap with the switching.
        for (int i = 0; i < 20000 || lookups < 300; ++i)
            SetLangFile(i % 2 ? first : second);
        // The threads must be joined before the check below: a failed QCOMPARE returns at once,
        // and destroying a thread that is still joinable ends the process.
        switching = false;
        for (std::thread& reader : readers)
            reader.join();
        QCOMPARE(torn.load(), 0);
    }
};

QTEST_GUILESS_MAIN(TestLangText)
#include "tst_LangText.moc"
