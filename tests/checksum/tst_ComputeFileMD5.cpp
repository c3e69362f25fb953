/*
 * Checks the whole-file MD5 by both entrances: ComputeFileMD5, which gives the digest as text or
 * an empty string, and DigestWholeFile, which also says why there is none. Expected digests come
 * from the md5sum program or from hashing the same bytes in memory. Hooks called before each block
 * is read cut the file or raise the stop flag at a chosen offset, so interruptions strike at a
 * known point. The flag is shared by the tests, so whoever raises it lowers it again.
 */
#include "checksum/ComputeFileMD5.h"
#include "checksum/Md5Digest.h"
#include "lang/ReasonWords.h"
#include "support/OrdinaryUser.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Why there is no digest, in the built-in English that the rows compare.
QString WhyNot(const FileDigest& result) {
    return ReasonWords(result.fault, {BuiltInText, [](const QByteArray& path) {
                                          return QFile::decodeName(path);
                                      }});
}

} // namespace

namespace {

constexpr qint64 MiB = 1024 * 1024;
constexpr qint64 GiB = 1024 * MiB;

QString Md5sumOf(const QString& path) {
    QProcess md5sum;
    md5sum.start("md5sum", {"--", path});
    // An empty string stands for any failure. Callers check for 32 characters first, or an empty
    // expectation would match an empty result.
    if (!md5sum.waitForFinished(-1) || md5sum.exitCode() != 0)
        return {};
    // The digest is the first 32 characters, before the file's name, and is put in capitals to
    // match ComputeFileMD5.
    return QString::fromLatin1(md5sum.readAllStandardOutput().left(32)).toUpper();
}

// A digest as the window shows it.
QString Shown(const Md5Digest::Bytes& digest) {
    return QString::fromLatin1(DigestHex(digest).toUpper());
}

// Hashes bytes already in memory, so the expected value does not depend on how files are read.
QString Md5Of(const QByteArray& bytes) {
    Md5Digest digest;
    if (!digest.Init() || !digest.Update(bytes.constData(), size_t(bytes.size())))
        return {};
    const std::optional<Md5Digest::Bytes> result = digest.Final();
    return result ? Shown(*result) : QString();
}

// The stop flag that the tests hand to the checksum, as the window hands it its own.
std::atomic<bool> stop{false};

// State for the view hooks below, which are plain functions.
thread_local QString hookedFile;
// One copy for each thread, so the threads of the concurrent test can each aim at their own file.
thread_local qint64 hookedOffset = 0;
thread_local qint64 truncateTo = 0;
thread_local int hookCalls = 0;

// Cuts the file by its path while the hash has it open, as another program might.
void TruncateAtHookedOffset(qint64 viewOffset) {
    ++hookCalls;
    // The offset must match exactly, so hookedOffset has to be the start of a view, a multiple of
    // 1 MiB; any other value would never fire.
    if (viewOffset == hookedOffset)
        QFile::resize(hookedFile, truncateTo);
}

void StopAtHookedOffset(qint64 viewOffset) {
    ++hookCalls;
    if (viewOffset == hookedOffset)
        stop = true;
}

} // namespace

// Declared outside the class and the unnamed namespace, ahead of Q_DECLARE_METATYPE, which must
// stand at global scope and lets the value be a table column.
enum class Obstacle { Missing, Folder, Fifo, Unreadable, Stopped };
Q_DECLARE_METATYPE(Obstacle)

class TestComputeFileMD5 : public QObject {
    Q_OBJECT

private slots:
    void matchesMd5sum_data();
    void matchesMd5sum();
    void noDigest_data();
    void noDigest();
    void kernelFilesMatchMd5sum_data();
    void kernelFilesMatchMd5sum();
    void heldFiles_data();
    void heldFiles();
    void interruptedHash_data();
    void interruptedHash();
    void concurrentFaultsStayInTheirThread();

private:
    // Shared by the tests, which is why most of them remove their file at the end: rows of one
    // table use the same name again.
    QTemporaryDir dir;
};

void TestComputeFileMD5::matchesMd5sum_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("sparse");

    QTest::newRow("1 byte") << qint64(1) << false;
    QTest::newRow("no bytes") << 0LL << false;
    // The sizes sit around the view of 1 MiB: below it, exactly on it, one byte past it, and with
    // a last view only partly filled.
    QTest::newRow("exactly one view") << MiB << false;
    QTest::newRow("one view and a byte") << MiB + 1 << false;
    QTest::newRow("several views") << 5 * MiB + 17 << false;
    QTest::newRow("sparse, above 4 GiB") << 4 * GiB + 3 << true;
}

void TestComputeFileMD5::matchesMd5sum() {
    QFETCH(qint64, size);
    QFETCH(bool, sparse);

    const QString path = dir.filePath("whole.bin");
    if (sparse) {
        // Markers across a view boundary, just below 4 GiB and across 4 GiB up to the end, so
        // sizes or offsets cut to 32 bits change the digest.
        const QByteArray marker = "MARK";
        // With 4 bytes to a marker, the first has two bytes on each side of 1 MiB. The second ends
        // 1 byte short of 4 GiB. The last starts at 4 GiB - 1, as the size is 4 GiB + 3, so three
        // of its bytes lie above.
        TestFiles::WriteSparse(path, size, {MiB - 2, 4 * GiB - 5, size - marker.size()}, marker);
    } else {
        TestFiles::Write(path, TestFiles::Pattern(size, quint32(size)));
    }
    const QString expected = Md5sumOf(path);
    // Makes sure that md5sum did answer; otherwise two empty strings would compare equal.
    QCOMPARE(expected.size(), 32);
    QCOMPARE(ComputeFileMD5(QFile::encodeName(path), stop), expected);
    QFile::remove(path);
}

void TestComputeFileMD5::noDigest_data() {
    QTest::addColumn<Obstacle>("obstacle");
    QTest::addColumn<QString>("reason"); // why the whole-file digest has none

    QTest::newRow("missing file") << Obstacle::Missing << "No such file or directory";
    QTest::newRow("folder") << Obstacle::Folder << "Is a directory";
    QTest::newRow("FIFO") << Obstacle::Fifo << "not a regular file";
    QTest::newRow("no read access") << Obstacle::Unreadable << "Permission denied";
    QTest::newRow("stopped by its caller") << Obstacle::Stopped << "the program is closing";
}

// ComputeFileMD5 can only show that there is no digest, so each case also asks DigestWholeFile, or
// that alone, for the reason.
void TestComputeFileMD5::noDigest() {
    QFETCH(Obstacle, obstacle);
    QFETCH(QString, reason);

    const QString path = dir.filePath("obstacle");
    const QByteArray content = "some bytes";
    switch (obstacle) {
    case Obstacle::Missing:
        QVERIFY(ComputeFileMD5(QFile::encodeName(path), stop).isEmpty());
        QCOMPARE(WhyNot(DigestWholeFile(QFile::encodeName(path), Streams::Refused, ReadLock::Shared,
                                        stop)),
                 reason);
        break;
    case Obstacle::Folder:
        QVERIFY(QDir(dir.path()).mkdir("obstacle"));
        QVERIFY(ComputeFileMD5(QFile::encodeName(path), stop).isEmpty());
        QCOMPARE(WhyNot(DigestWholeFile(QFile::encodeName(path), Streams::Refused, ReadLock::Shared,
                                        stop)),
                 reason);
        // QFile::remove at the end does not delete folders, so this case clears its own away
        // before the next row needs the name.
        QVERIFY(QDir(path).removeRecursively());
        break;
    case Obstacle::Fifo:
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        QVERIFY(ComputeFileMD5(QFile::encodeName(path), stop).isEmpty());
        QCOMPARE(WhyNot(DigestWholeFile(QFile::encodeName(path), Streams::Refused, ReadLock::Shared,
                                        stop)),
                 reason);
        break;
    case Obstacle::Unreadable: {
        TestFiles::Write(path, content);
        // Only writing is allowed. Root would read the file all the same, so the digest is asked
        // for as an ordinary user, and its result comes back through the captured variable.
        QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
        FileDigest whole;
        QVERIFY(RunAsOrdinaryUser([&] {
            whole =
                DigestWholeFile(QFile::encodeName(path), Streams::Refused, ReadLock::Shared, stop);
        }));
        QVERIFY(!whole.digest);
        QCOMPARE(WhyNot(whole), reason);
        break;
    }
    case Obstacle::Stopped:
        TestFiles::Write(path, content);
        // Raised before the hash starts, so a readable file yields nothing for this reason alone.
        // The same file gives its digest once the flag is down again.
        stop = true;
        QVERIFY(ComputeFileMD5(QFile::encodeName(path), stop).isEmpty());
        QCOMPARE(WhyNot(DigestWholeFile(QFile::encodeName(path), Streams::Refused, ReadLock::Shared,
                                        stop)),
                 reason);
        stop = false;
        QCOMPARE(ComputeFileMD5(QFile::encodeName(path), stop), Md5Of(content));
        break;
    }
    QFile::remove(path);
}

// Files of /proc and /sys report no size, or a page, whatever they hold; both views read them to
// their end, as md5sum does.
void TestComputeFileMD5::kernelFilesMatchMd5sum_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("size 0, /proc") << "/proc/version";
    QTest::newRow("size 0, beyond one view") << "/proc/kallsyms";
    QTest::newRow("size of a page, /sys") << "/sys/kernel/mm/transparent_hugepage/enabled";
}
void TestComputeFileMD5::kernelFilesMatchMd5sum() {
    QFETCH(QString, path);
    if (!QFile::exists(path))
        QSKIP("this kernel has no such file");
    const QByteArray file = QFile::encodeName(path);
    // md5sum runs first and the two entrances after it, so the content must not change between
    // reads; these files were chosen with that need.
    const QString expected = Md5sumOf(path);
    QCOMPARE(expected.size(), 32);

    QCOMPARE(ComputeFileMD5(file, stop), expected);
    const FileDigest terminal = DigestWholeFile(file, Streams::Read, ReadLock::None, stop);
    QVERIFY(terminal.digest);
    QCOMPARE(Shown(*terminal.digest), expected);
}

enum class Holder { SplitReading, JobWriting, FlockExclusive };
Q_DECLARE_METATYPE(Holder)

// A file that a split reads is read beside it in both views; one that a job writes, or that
// another program locks for itself, is refused by the window's checksum alone.
void TestComputeFileMD5::heldFiles_data() {
    QTest::addColumn<Holder>("holder");
    QTest::addColumn<QString>("windowRefusal"); // empty: the window reads it too
    const QString inUse = "in use by another program";
    QTest::newRow("read by a split") << Holder::SplitReading << "";
    QTest::newRow("written by a join") << Holder::JobWriting << inUse;
    QTest::newRow("locked with flock -x") << Holder::FlockExclusive << inUse;
}
void TestComputeFileMD5::heldFiles() {
    QFETCH(Holder, holder);
    QFETCH(QString, windowRefusal);
    const QString path = dir.filePath("held");
    // Three full views and 5 bytes, so a reader beside the holder has to go on past the first
    // view.
    const QByteArray content = TestFiles::Pattern(3 * MiB + 5, 4);
    TestFiles::Write(path, content);
    const QByteArray file = QFile::encodeName(path);
    // Lives to the end of the test, and with it the open file and its lock, so both digests below
    // are taken while the file is held.
    std::optional<CheckedFile> job;
    int otherProgram = -1;
    if (holder == Holder::SplitReading)
        job = CheckedFile::OpenForReading(file);
    if (holder == Holder::JobWriting)
        job = CheckedFile::OpenExistingForWriting(file);
    if (holder == Holder::FlockExclusive) {
        // A flock lock belongs to the open file and not to the process, so this separate open
        // conflicts with the checksum's own just as another program's would.
        otherProgram = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
        QCOMPARE(::flock(otherProgram, LOCK_EX), 0);
    }
    const auto release = qScopeGuard([&] {
        if (otherProgram >= 0)
            ::close(otherProgram);
    });

    // The two calls differ in what they ask for: a shared lock, which a writer or an exclusive
    // lock refuses, or no lock at all, which no holder can refuse.
    const FileDigest window = DigestWholeFile(file, Streams::Refused, ReadLock::Shared, stop);
    const FileDigest terminal = DigestWholeFile(file, Streams::Read, ReadLock::None, stop);

    if (windowRefusal.isEmpty()) {
        QVERIFY(window.digest);
        QCOMPARE(Shown(*window.digest), Md5Of(content));
    } else {
        QVERIFY(!window.digest);
        QCOMPARE(WhyNot(window), windowRefusal);
    }
    // Checked for every holder, since reading without a lock must give the full digest even where
    // the window is refused.
    QVERIFY(terminal.digest);
    QCOMPARE(Shown(*terminal.digest), Md5Of(content));
}

enum class Interruption { TruncatedToNothing, TruncatedInsideView, Stopped };
Q_DECLARE_METATYPE(Interruption)

void TestComputeFileMD5::interruptedHash_data() {
    QTest::addColumn<Interruption>("interruption");

    QTest::newRow("truncated to nothing") << Interruption::TruncatedToNothing;
    QTest::newRow("truncated inside the view") << Interruption::TruncatedInsideView;
    QTest::newRow("its caller stops it") << Interruption::Stopped;
}

// The hook changes the file or the flag just before the view at 2 MiB is read.
void TestComputeFileMD5::interruptedHash() {
    QFETCH(Interruption, interruption);

    const QString path = dir.filePath("interrupted.bin");
    const QByteArray content = TestFiles::Pattern(5 * MiB, 7);
    hookedFile = path;
    hookedOffset = 2 * MiB;
    // The inner cut leaves 3 * 4096 + 5 = 12293 bytes of the view at 2 MiB, ending partway through
    // a page; the other leaves an empty file. The stop hook does not use this value.
    truncateTo = interruption == Interruption::TruncatedInsideView ? 2 * MiB + 3 * 4096 + 5 : 0;
    SetReadBlockHookForTesting(interruption == Interruption::Stopped ? StopAtHookedOffset
                                                                     : TruncateAtHookedOffset);
    // Twice, as a failed hash must leave nothing behind that spoils the next one.
    for (int round = 0; round < 2; ++round) {
        // Written anew each round, because the hook has cut the file in the round before.
        TestFiles::Write(path, content);
        hookCalls = 0;
        const QString result = ComputeFileMD5(QFile::encodeName(path), stop);
        // Lowered before the checks, as a failing one returns at once and would leave the flag up
        // for later tests.
        stop = false;
        QVERIFY(result.isEmpty());
        // The views at 0, 1 MiB and 2 MiB each call the hook once. A fourth call would mean that
        // the hash read on after the interruption.
        QCOMPARE(hookCalls, 3);
    }
    // Without the hook the same path must give the right digest, which shows that neither failed
    // round left anything behind.
    SetReadBlockHookForTesting(nullptr);

    TestFiles::Write(path, content);
    QCOMPARE(ComputeFileMD5(QFile::encodeName(path), stop), Md5Of(content));
    QFile::remove(path);
}

// Threads whose file shrinks and clean ones hash side by side; each failure stays in its thread.
void TestComputeFileMD5::concurrentFaultsStayInTheirThread() {
    constexpr int ThreadCount = 4;
    constexpr int Rounds = 5;
    const QByteArray content = TestFiles::Pattern(8 * MiB, 11);
    const QString expected = Md5Of(content);

    // Sized before the threads start and not resized after, so each thread appends to its own list
    // and needs no lock.
    std::vector<QStringList> results(ThreadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < ThreadCount; ++t) {
        const QString path = dir.filePath(QString("concurrent%1.bin").arg(t));
        // Threads 1 and 3 cut their file; 0 and 2 leave theirs whole.
        const bool faulting = t % 2 == 1;
        // The thread's number, path and role are captured by value, since they change or end with
        // each turn of the loop while the thread still runs.
        threads.emplace_back([&, t, path, faulting] {
            hookedFile = path;
            hookedOffset = 3 * MiB;
            // Only the last page of the view goes, so the failure comes late in a long read.
            truncateTo = hookedOffset + MiB - 4096;
            // The clean threads set the offsets but no hook, and their files must stay whole. The
            // test therefore relies on the hook being kept for each thread and not for the
            // program.
            if (faulting)
                SetReadBlockHookForTesting(TruncateAtHookedOffset);
            for (int round = 0; round < Rounds; ++round) {
                // Each round starts from the full 8 MiB again, as a faulting round leaves the file
                // cut at 4 MiB - 4096.
                QFile file(path);
                if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    file.write(content);
                file.close();
                results[t].push_back(ComputeFileMD5(QFile::encodeName(path), stop));
            }
        });
    }
    // All threads must have ended before their lists are read. The comparisons wait until then
    // too, as a failing one would return while threads still ran.
    for (std::thread& thread : threads)
        thread.join();

    for (int t = 0; t < ThreadCount; ++t) {
        // A faulting thread must fail in all five rounds and a clean one succeed in all five, so
        // one stray result in either direction fails the test.
        const QString wanted = t % 2 == 1 ? QString() : expected;
        QCOMPARE(results[t], QStringList(Rounds, wanted));
    }
}

QTEST_GUILESS_MAIN(TestComputeFileMD5)
#include "tst_ComputeFileMD5.moc"
