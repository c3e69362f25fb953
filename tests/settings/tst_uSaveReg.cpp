/*
 * Tests saving and loading named text settings against a real INI file in a temporary
 * configuration folder. `initTestCase` points XDG_CONFIG_HOME there before any store is opened,
 * and `init` clears the store's folder before each test and each data row, so no case sees
 * another's values. The tests shape the store by saving, by writing it by hand or by making it
 * unwritable, then check what this process reads. Where it matters that a value reached the disk,
 * a separate probe process reads it as well.
 */
#include "settings/uSaveReg.h"
#include "support/ChildProcess.h"
#include "support/TestFiles.h"

#include <QtTest>
#include <sys/mount.h>
#include <unistd.h>

class TestSaveReg : public QObject {
    Q_OBJECT
private:
    QTemporaryDir configHome;
    QString StoreFolder() const { return configHome.filePath("Orbelline"); }
    QString StorePath() const { return configHome.filePath("Orbelline/Cleftware.conf"); }

    // Writes the store by hand, as a user editing it would. Each version gets a time stamp of its
    // own: QSettings takes a file of unchanged size and time for the one it parsed before.
    void WriteStore(const QByteArray& contents) {
        // Static, so the count runs on through all tests and rows: the first write is stamped
        // 1,000,000,001 seconds after the epoch, the next one second later, even where two
        // contents have the same size.
        static qint64 version = 0;
        QVERIFY(QDir().mkpath(StoreFolder()));
        TestFiles::Write(StorePath(), contents);
        QFile file(StorePath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::fromSecsSinceEpoch(1'000'000'000 + ++version),
                                 QFileDevice::FileModificationTime));
    }

    // What the next start of the program reads.
    QString ReadInAnotherProcess(const QString& name) {
        const ChildProcess::Result probe = ChildProcess::Run(SETTINGS_PROBE, {name});
        // This text matches no expected answer, so a probe that crashed or hung fails the caller's
        // comparison and shows up in its message.
        if (probe.status < 0)
            return "probe did not finish";
        return QString::fromUtf8(probe.out);
    }

private slots:
    void initTestCase() {
        QVERIFY(configHome.isValid());
        // Set before the first store is opened: the location is fixed from then on.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    }

    void init() {
        // A read-only test that stopped halfway leaves a folder that nothing can be deleted from,
        // so the permissions come back first.
        QFile::setPermissions(StoreFolder(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Takes away a plain file that a test put where the folder belongs; a real folder is left
        // for the next line to remove.
        QFile::remove(StoreFolder());
        QDir(StoreFolder()).removeRecursively();
    }

    void firstReadFindsNothingAndCreatesNothing() {
        QVERIFY(!RegValueExists("Lang"));
        QCOMPARE(RegLoadString("Lang"), QString());
        QVERIFY(!QFileInfo::exists(StoreFolder()));
    }

    void savedTextReadsBackOnTheNextStart_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("name") << "Deutsch";
        QTest::newRow("empty") << "";
        QTest::newRow("Chinese") << QString::fromUtf8("简体中文");
        QTest::newRow("Cyrillic") << QString::fromUtf8("Русский");
        QTest::newRow("list separator") << "a, b";
        QTest::newRow("type marker") << "@Variant(x)";
        QTest::newRow("blanks around") << "  spaced  ";
        QTest::newRow("INI punctuation") << "semi;colon=\"quoted\" [x] \\back";
        QTest::newRow("line break") << "two\nlines";
    }
    void savedTextReadsBackOnTheNextStart() {
        QFETCH(QString, text);
        // The earlier text shows that the second save replaces a value. In the empty row a save
        // that did nothing would leave "previous" behind.
        RegSaveString("Lang", "previous");
        RegSaveString("Lang", text);
        QVERIFY(RegValueExists("Lang"));
        QCOMPARE(RegLoadString("Lang"), text);
        // This process could answer from memory; the probe can only read what is on disk.
        QCOMPARE(ReadInAnotherProcess("Lang"), "exists\n" + text);
    }

    void handWrittenValue_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("isText");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << QByteArray("Lang=Deutsch") << true << "Deutsch";
        QTest::newRow("empty text") << QByteArray("Lang=") << true << "";
        QTest::newRow("quoted text") << QByteArray("Lang=\"a, b\"") << true << "a, b";
        // The file's format gives a bare number no type of its own.
        QTest::newRow("bare number") << QByteArray("Lang=5") << true << "5";
        // QSettings splits an unquoted value at its commas into a list, which is why the quoted
        // row above is text and this one is not.
        QTest::newRow("list") << QByteArray("Lang=a, b") << false << "";
        QTest::newRow("typed number")
            << QByteArray("Lang=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)") << false << "";
        QTest::newRow("bytes") << QByteArray("Lang=@ByteArray(Deutsch)") << false << "";
        QTest::newRow("invalid value") << QByteArray("Lang=@Invalid()") << false << "";
    }
    void handWrittenValue() {
        QFETCH(QByteArray, line);
        QFETCH(bool, isText);
        QFETCH(QString, text);
        WriteStore("[General]\n" + line + "\nOther=kept\n");
        // A value of the wrong type still counts as existing, `@Invalid()` included; only loading
        // it raises.
        QVERIFY(RegValueExists("Lang"));
        if (isText) {
            QCOMPARE(RegLoadString("Lang"), text);
        } else {
            try {
                RegLoadString("Lang");
                QFAIL("a value that is no text was read as text");
            } catch (const SettingsError& error) {
                QVERIFY2(QByteArray(error.what()).contains("\"Lang\""), error.what());
            }
        }
        // A save replaces the value whatever its type, and leaves the other values alone.
        RegSaveString("Lang", "Italiano");
        QCOMPARE(RegLoadString("Lang"), QString("Italiano"));
        QCOMPARE(ReadInAnotherProcess("Other"), QString("exists\nkept"));
    }

    // A store that cannot be read reads as empty, and a save leaves it as it is.
    void unreachableStore_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("header not closed") << QByteArray("[General\nLang=Deutsch\n");
        QTest::newRow("line of neither kind") << QByteArray("[General]\nLang=Deutsch\nstray\n");
        QTest::newRow("binary garbage") << TestFiles::Pattern(4096, 3);
        // Empty contents stand for this row alone; the test then makes a folder at the store's
        // path.
        QTest::newRow("a folder in place of the file") << QByteArray();
    }
    void unreachableStore() {
        QFETCH(QByteArray, contents);
        if (contents.isEmpty())
            QVERIFY(QDir().mkpath(StorePath()));
        else
            WriteStore(contents);

        QVERIFY(!RegValueExists("Lang"));
        QCOMPARE(RegLoadString("Lang"), QString());
        RegSaveString("Lang", "Italiano");
        if (contents.isEmpty())
            QVERIFY(QFileInfo(StorePath()).isDir());
        else
            QCOMPARE(TestFiles::Read(StorePath()), contents);

        // Once mended, the store is read again.
        QVERIFY(QDir(StorePath()).removeRecursively());
        // The removal above matters for the folder row; where the path is a file, there is no
        // folder to remove and it succeeds without touching it.
        WriteStore("[General]\nLang=Deutsch\n");
        QCOMPARE(RegLoadString("Lang"), QString("Deutsch"));
    }

    void saveDoesNothingWhereTheStoreTakesNoWrites() {
        TestFiles::Write(StoreFolder(), "a file where the store's folder belongs");
        RegSaveString("Lang", "Deutsch");
        QVERIFY(!RegValueExists("Lang"));
        QCOMPARE(TestFiles::Read(StoreFolder()),
                 QByteArray("a file where the store's folder belongs"));
    }

    void saveDoesNothingOnAReadOnlyStore() {
        QVERIFY(QDir().mkpath(StoreFolder()));
        std::unique_ptr<TestFiles::Tmpfs> readOnlyMount;
        if (::geteuid() == 0) {
            // Permissions do not stop root; a read-only file system does.
            readOnlyMount = std::make_unique<TestFiles::Tmpfs>(StoreFolder(), 1 << 20);
            if (!readOnlyMount->IsMounted())
                QSKIP(qPrintable(readOnlyMount->Why()));
        }
        // Saved while writing still works, so there is a value for the refused save to leave
        // alone. As root it lands on the tmpfs mounted just above.
        RegSaveString("Lang", "Deutsch");
        if (readOnlyMount) {
            QCOMPARE(::mount("tmpfs", QFile::encodeName(StoreFolder()).constData(), "tmpfs",
                             MS_REMOUNT | MS_RDONLY, nullptr),
                     0);
        } else {
            QVERIFY(QFile::setPermissions(StorePath(), QFile::ReadOwner));
            // The folder loses its write permission too, since a new file could otherwise be put
            // in place of the read-only one.
            QVERIFY(QFile::setPermissions(StoreFolder(), QFile::ReadOwner | QFile::ExeOwner));
        }
        RegSaveString("Lang", "Italiano");
        QVERIFY(RegValueExists("Lang"));
        QCOMPARE(RegLoadString("Lang"), QString("Deutsch"));

        // Writable again: the text that was not saved must not come back with a later operation.
        if (readOnlyMount) {
            QCOMPARE(::mount("tmpfs", QFile::encodeName(StoreFolder()).constData(), "tmpfs",
                             MS_REMOUNT, nullptr),
                     0);
        } else {
            QVERIFY(QFile::setPermissions(StoreFolder(),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            QVERIFY(QFile::setPermissions(StorePath(), QFile::ReadOwner | QFile::WriteOwner));
        }
        // QSettings holds unsaved changes in memory and writes them at a later sync, so "Italiano"
        // could still surface here or reach the disk.
        QCOMPARE(RegLoadString("Lang"), QString("Deutsch"));
        QCOMPARE(ReadInAnotherProcess("Lang"), QString("exists\nDeutsch"));
    }

    void failedWriteRaises() {
        QVERIFY(QDir().mkpath(StoreFolder()));
        TestFiles::Tmpfs fullDisk(StoreFolder(), 64 * 1024);
        if (!fullDisk.IsMounted())
            QSKIP(qPrintable(fullDisk.Why()));
        RegSaveString("Lang", "Deutsch");
        QFile filler(StoreFolder() + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly));
        // Flushing each block of 4096 makes a full disk show at once instead of leaving bytes in
        // QFile's buffer; the loop ends at the first block that does not fit.
        while (filler.write(QByteArray(4096, 'x')) == 4096 && filler.flush()) {
        }
        filler.close();

        // The long text alone takes two blocks of 4096 bytes, which the filled disk does not have.
        QVERIFY_THROWS_EXCEPTION(SettingsError, RegSaveString("Lang", QString(8192, 'L')));
        // The store on disk keeps what it held.
        QCOMPARE(TestFiles::Read(StorePath()), QByteArray("[General]\nLang=Deutsch\n"));
    }
};

QTEST_GUILESS_MAIN(TestSaveReg)
#include "tst_uSaveReg.moc"
