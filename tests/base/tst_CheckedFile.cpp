/*
 * Runs the checked file layer against real files in one temporary folder. initTestCase makes the
 * shared fixtures once: a ten-byte file, a folder, a FIFO and a link to nothing. Most tests pass
 * an open or a copy to FaultOf, which turns a thrown fault into a value that can be compared field
 * by field. For errors that a real filesystem seldom gives on request, a static function takes the
 * place of the lock or copy call and sets errno from a static field that the row has filled.
 * cleanup puts the real calls back after each row.
 */
#include "base/CheckedFile.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>

// The checked file layer's own contract, beneath the jobs that rely on it: which files it opens
// and which it refuses, how a read ends, what a refused lock and a refused kernel copy do.
class TestCheckedFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QByteArray Path(const char* name) const { return QFile::encodeName(dir.filePath(name)); }

    // The fault that `open` raised, or a fault of no step when it raised none.
    static FileFault FaultOf(const std::function<void()>& open) {
        // Only FileIoError becomes a value. Any other exception leaves the function and fails the
        // test, so it cannot pass for a fault of this layer.
        try {
            open();
        } catch (const FileIoError& error) {
            return error.Fault();
        }
        return {};
    }

    // RefuseLock is handed over as a plain function and captures nothing, so the row's errno
    // reaches it through this static field. Set it before the call that takes the lock.
    static int refusedLockError;
    static int RefuseLock(int, int) {
        errno = refusedLockError;
        return -1;
    }
    // The same arrangement for RefuseCopy: the row's errno, read when the copy is tried.
    static int copyError;
    static ssize_t RefuseCopy(int, off_t*, int, off_t*, size_t, unsigned) {
        errno = copyError;
        return -1;
    }

private slots:
    // QtTest runs none of the tests if a check fails here, so they may take these four fixtures
    // for granted. The names "none" and "nowhere" must stay unused, as rows rely on their absence.
    void initTestCase() {
        QVERIFY(dir.isValid());
        TestFiles::Write(dir.filePath("ten.bin"), "0123456789");
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        QVERIFY(::mkfifo(Path("fifo").constData(), 0600) == 0);
        // QFile::link takes the target first and the link's name second; the target is never made.
        QVERIFY(QFile::link(dir.filePath("nowhere"), dir.filePath("dangling")));
    }

    // QtTest calls this after each data row, even a failed one, so a refusing lock or copy call
    // cannot reach the next test.
    void cleanup() {
        SetLockCallForTesting(nullptr);
        SetCopyCallForTesting(nullptr);
    }

    void opensRefuseWhatHoldsNoFilesBytes_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("reason");
        QTest::addColumn<int>("error");
        // The enum travels as int, which needs no metatype declaration. The last column is the
        // errno to expect: a system error carries one, while the layer's own reasons carry 0.
        QTest::newRow("missing") << QByteArray("none") << int(FaultReason::SystemError) << ENOENT;
        QTest::newRow("a folder") << QByteArray("folder") << int(FaultReason::SystemError)
                                  << EISDIR;
        // Refused at once: a FIFO without a writer would otherwise hold the job forever.
        QTest::newRow("a FIFO") << QByteArray("fifo") << int(FaultReason::NotARegularFile) << 0;
        QTest::newRow("a link to nothing")
            << QByteArray("dangling") << int(FaultReason::LinkToNothing) << 0;
    }
    void opensRefuseWhatHoldsNoFilesBytes() {
        QFETCH(QByteArray, name);
        QFETCH(int, reason);
        QFETCH(int, error);
        const QByteArray path = Path(name);
        // Missing is a fault for a file that must be there; a link to nothing is one in any case.
        const FileFault fault = FaultOf([&] {
            // OpenIfExists is the stricter choice for this row: it accepts a missing file, so a
            // fault here shows that a dangling link is told apart from no file at all.
            if (name == "dangling")
                CheckedFile::OpenIfExists(path);
            else
                CheckedFile::OpenForReading(path);
        });
        QCOMPARE(int(fault.step), int(FileStep::Open));
        QCOMPARE(fault.path, path);
        QCOMPARE(int(fault.reason), reason);
        QCOMPARE(fault.error, error);
    }

    // A device is opened only where a job can use one: written as it is, or read to its end as a
    // stream by a checksum; read as a file, /dev/zero would pass for one of any size.
    void eachOpenTakesTheDevicesItsJobUses_data() {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("taken");
        QTest::newRow("reading") << "reading"
                                 << "/dev/zero" << false;
        QTest::newRow("reading if it exists") << "if exists"
                                              << "/dev/zero" << false;
        QTest::newRow("reading beside others") << "shared"
                                               << "/dev/zero" << false;
        QTest::newRow("reading streams") << "streams"
                                         << "/dev/zero" << true;
        QTest::newRow("creating") << "creating"
                                  << "/dev/null" << true;
        QTest::newRow("writing an existing file") << "writing"
                                                  << "/dev/null" << true;
    }
    void eachOpenTakesTheDevicesItsJobUses() {
        QFETCH(QString, open);
        QFETCH(QString, device);
        QFETCH(bool, taken);
        // The link is named after the row's way of opening, so each row has its own and none meets
        // a name already taken. The expected fault carries the link's path, not the device's.
        const QByteArray path = Path(qPrintable(open));
        QVERIFY(QFile::link(device, QFile::decodeName(path)));
        // Stays empty when the open throws, since the assignment inside the lambda is then never
        // reached.
        std::optional<CheckedFile> file;
        const FileFault fault = FaultOf([&] {
            if (open == "reading")
                file = CheckedFile::OpenForReading(path);
            if (open == "if exists")
                file = CheckedFile::OpenIfExists(path);
            // Both rows make the same call and differ only in the Streams argument, so that
            // argument alone decides whether /dev/zero is taken.
            if (open == "shared" || open == "streams")
                file = CheckedFile::OpenShared(
                    path, open == "streams" ? Streams::Read : Streams::Refused, ReadLock::Shared);
            if (open == "creating")
                file = CheckedFile::CreateForWriting(path);
            if (open == "writing")
                file = CheckedFile::OpenExistingForWriting(path);
        });
        // An empty result alone would not prove a refusal, as OpenIfExists may also return nothing
        // without a fault. The comparison of the fault below settles it.
        QCOMPARE(file.has_value(), taken);
        if (!taken)
            QCOMPARE(fault, FileFault::Own(FileStep::Open, path, FaultReason::NotARegularFile));
    }

    void aMissingFileIsNoFaultWhereThatIsFine() {
        // Called without FaultOf on purpose: a thrown fault would leave the test and fail it.
        QVERIFY(!CheckedFile::OpenIfExists(Path("none")).has_value());
        QVERIFY(!CheckedFile::OpenExistingForWriting(Path("none")).has_value());
    }

    void readsEndShortOnlyAtTheEnd() {
        const CheckedFile file = CheckedFile::OpenForReading(Path("ten.bin"));
        QCOMPARE(file.Size(), 10);
        char buffer[16] = {};
        // The arguments are buffer, count and offset. Four bytes at 0 come whole; 16 asked for at
        // 6 of 10 give the 4 that are left; 16 at 10, the very end, give 0 and no fault.
        QCOMPARE(file.ReadAt(buffer, 4, 0), 4);
        QCOMPARE(QByteArray(buffer, 4), QByteArray("0123"));
        QCOMPARE(file.ReadAt(buffer, 16, 6), 4);
        QCOMPARE(QByteArray(buffer, 4), QByteArray("6789"));
        QCOMPARE(file.ReadAt(buffer, 16, 10), 0);
    }

    void aFileHeldByAWriterIsInUse() {
        const QByteArray path = Path("held.bin");
        // The writer has to stay open to the end of the test, as its lock is what refuses the
        // others. All opens are in one process, so the lock must belong to the open file, as
        // flock's does, and not to the process.
        CheckedFile writer = CheckedFile::CreateForWriting(path);
        writer.WriteAt("kept", 4, 0);
        for (const auto& open : std::initializer_list<std::function<void()>>{
                 [&] { CheckedFile::OpenForReading(path); },
                 [&] { CheckedFile::CreateForWriting(path); }}) {
            const FileFault fault = FaultOf(open);
            QCOMPARE(int(fault.reason), int(FaultReason::InUseElsewhere));
            QCOMPARE(fault.path, path);
        }
        // The refused second writer cut nothing.
        QCOMPARE(TestFiles::Read(dir.filePath("held.bin")), QByteArray("kept"));
    }

    void aLockTheFilesystemRefusesLetsTheJobGoOn_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("opens");
        QTest::newRow("no locks on this filesystem") << ENOLCK << true;
        QTest::newRow("locks not supported") << EOPNOTSUPP << true;
        QTest::newRow("NFS on a file opened for reading") << EBADF << true;
        // The one error here that means a real holder; the other three say only that no lock can
        // be had, which must not stop a job.
        QTest::newRow("held by another") << EWOULDBLOCK << false;
    }
    void aLockTheFilesystemRefusesLetsTheJobGoOn() {
        QFETCH(int, error);
        QFETCH(bool, opens);
        // The file itself is free and readable, so whatever happens comes from this error alone.
        refusedLockError = error;
        SetLockCallForTesting(RefuseLock);
        const FileFault fault = FaultOf([&] { CheckedFile::OpenForReading(Path("ten.bin")); });
        if (opens)
            QCOMPARE(fault, FileFault());
        else
            QCOMPARE(int(fault.reason), int(FaultReason::InUseElsewhere));
    }

    void aKernelCopyThatCannotBeDoneFallsBackOrNamesItsFile_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("fallsBack");
        QTest::addColumn<QByteArray>("faultName");
        QTest::addColumn<int>("faultStep");
        // Rows that fall back leave the name empty and the step 0; the test does not look at
        // either for them.
        QTest::newRow("another filesystem") << EXDEV << true << QByteArray() << 0;
        QTest::newRow("not supported") << EOPNOTSUPP << true << QByteArray() << 0;
        QTest::newRow("forbidden by a filter") << EPERM << true << QByteArray() << 0;
        QTest::newRow("full disk")
            << ENOSPC << false << QByteArray("out.bin") << int(FileStep::Write);
        QTest::newRow("read-only target")
            << EROFS << false << QByteArray("out.bin") << int(FileStep::Write);
        // Either file may have failed; the plain read and write of the same bytes tell which.
        QTest::newRow("an I/O error") << EIO << true << QByteArray() << 0;
    }
    void aKernelCopyThatCannotBeDoneFallsBackOrNamesItsFile() {
        QFETCH(int, error);
        QFETCH(bool, fallsBack);
        QFETCH(QByteArray, faultName);
        QFETCH(int, faultStep);
        const CheckedFile from = CheckedFile::OpenForReading(Path("ten.bin"));
        const CheckedFile to = CheckedFile::CreateForWriting(Path("out.bin"));
        // First with the real call: all ten bytes must be copied, which shows that the arguments
        // are good and that the later refusals come from the replaced call.
        QCOMPARE(from.CopyInKernel(0, to, 0, 10), std::optional<qint64>(10));
        QCOMPARE(TestFiles::Read(dir.filePath("out.bin")), QByteArray("0123456789"));

        copyError = error;
        SetCopyCallForTesting(RefuseCopy);
        // Starts with a value, so finding it empty afterwards proves that CopyInKernel returned
        // nothing, and not merely that the assignment was skipped.
        std::optional<qint64> copied = 0;
        const FileFault fault = FaultOf([&] { copied = from.CopyInKernel(0, to, 0, 10); });
        if (fallsBack) {
            QCOMPARE(fault, FileFault());
            QVERIFY(!copied.has_value());
        } else {
            // A full or read-only disk concerns the target, so the fault must name out.bin and the
            // write step, although the call was made on the source.
            QCOMPARE(fault, FileFault::System(FileStep(faultStep), Path(faultName), error));
        }
    }
};

int TestCheckedFile::refusedLockError = 0;
int TestCheckedFile::copyError = 0;

QTEST_GUILESS_MAIN(TestCheckedFile)
#include "tst_CheckedFile.moc"
