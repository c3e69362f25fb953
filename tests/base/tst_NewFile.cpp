/*
 * Checks both ways of making a new file, CreateIn and CreateBeside, in a folder that refuses one
 * and in a folder that accepts it. A refusal must carry the system's own errno through either way
 * and leave the folder empty. On success the file has no name in the folder until Replace gives it
 * one.
 */
#include "base/NewFile.h"
#include "support/ImmutableFolder.h"
#include "support/OrdinaryUser.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>

// A folder that takes no new file says why: the reason the system gave, which the user can act
// on, and not one guessed in its place.
class TestNewFile : public QObject {
    Q_OBJECT

private slots:
    void aFolderTakingNoNewFileGivesItsOwnReason_data() {
        QTest::addColumn<QString>("folder"); // how the folder is made to refuse
        QTest::addColumn<int>("error");
        QTest::newRow("no write permission, to an ordinary user") << "read-only" << EACCES;
        QTest::newRow("immutable, even to root") << "immutable" << EPERM;
    }
    void aFolderTakingNoNewFileGivesItsOwnReason() {
        QFETCH(QString, folder);
        QFETCH(int, error);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray path = QFile::encodeName(dir.filePath("made.bin"));
        const QByteArray into = QFile::encodeName(dir.path() + "/");
        // Declared after dir, so it runs before dir's destructor, which could not delete an
        // immutable folder. It also runs when a check or QSKIP returns early.
        const auto restore = qScopeGuard([&] {
            SetImmutable(dir.path(), false);
            QFile::setPermissions(dir.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        if (folder == "immutable" && !SetImmutable(dir.path(), true))
            QSKIP("the folder cannot be made immutable here");
        if (folder == "read-only")
            QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));

        int refusal = 0;
        bool refused = false;
        FileFault fault;
        // Root passes over permission bits, so the read-only row needs an ordinary user. CreateIn
        // reports by an empty result and an errno, CreateBeside by throwing; both are tried under
        // the same conditions.
        QVERIFY(RunAsOrdinaryUser([&] {
            refused = !NewFile::CreateIn(into, path, &refusal);
            try {
                NewFile::CreateBeside(path);
            } catch (const FileIoError& failed) {
                fault = failed.Fault();
            }
        }));
        QVERIFY(refused);
        QCOMPARE(refusal, error);
        QCOMPARE(fault, FileFault::System(FileStep::Create, path, error));
        // Hidden entries are listed too, so a leftover under a dot name would show.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }

    // A folder that takes the file: nothing is said, and nothing is named until asked.
    void aFolderTakingTheFileHoldsItUnnamed() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray path = QFile::encodeName(dir.filePath("made.bin"));
        int refusal = 0;
        std::optional<NewFile> made =
            NewFile::CreateIn(QFile::encodeName(dir.path() + "/"), path, &refusal);
        QVERIFY(made);
        QCOMPARE(refusal, 0);
        NewFile beside = NewFile::CreateBeside(path);
        beside.File().WriteAt("joined", 6, 0);
        beside.Replace(path);
        // The file in made is still open here, yet only the replaced one is listed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"made.bin"});
    }
};

QTEST_GUILESS_MAIN(TestNewFile)
#include "tst_NewFile.moc"
