#include "base/CheckedFile.h"
#include "jobs/FileCopier.h"
#include "support/TestFiles.h"

#include <QScopeGuard>
#include <QtTest>
#include <cerrno>
#include <unistd.h>

namespace {

std::atomic<int> kernelCalls{0};

ssize_t CountedKernelCopy(int fromFd, off_t* from, int toFd, off_t* to, size_t count,
                          unsigned flags) {
    ++kernelCalls;
    return ::copy_file_range(fromFd, from, toFd, to, count, flags);
}

// A kernel that cannot copy between the two files, as across filesystems on older kernels.
ssize_t RefusedKernelCopy(int, off_t*, int, off_t*, size_t, unsigned) {
    ++kernelCalls;
    errno = EXDEV;
    return -1;
}

// A kernel copy that fails with an I/O error, which does not tell which of the two files failed.
ssize_t FailedKernelCopy(int, off_t*, int, off_t*, size_t, unsigned) {
    ++kernelCalls;
    errno = EIO;
    return -1;
}

// The ways a job can copy: the window's blocks, the kernel's copy, and the read/write copy that
// stands in where the kernel refuses or fails.
enum class Way { Blocks, Kernel, KernelRefused, KernelFailed };

void AddWayColumn() {
    QTest::addColumn<Way>("way");
}
const std::pair<const char*, Way> Ways[] = {{"blocks", Way::Blocks},
                                            {"kernel", Way::Kernel},
                                            {"kernel refused", Way::KernelRefused},
                                            {"kernel failed with EIO", Way::KernelFailed}};

// The bytes one step of each way moves at most.
qint64 StepOf(Way way) {
    switch (way) {
    case Way::Blocks:
        return CopyBlockSize;
    case Way::Kernel:
        return KernelCopyStep;
    case Way::KernelRefused:
    case Way::KernelFailed:
        return FallbackBufferSize;
    }
    return 0;
}

QByteArray ReadRange(const QString& path, qint64 position, qint64 length) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(position))
        return {};
    return file.read(length);
}

} // namespace

Q_DECLARE_METATYPE(Way)

class TestFileCopier : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::atomic<bool> cancel{false};

    // A copier of the row's way, with the kernel's copy counted or refused.
    FileCopier CopierForRow() {
        QFETCH(Way, way);
        kernelCalls = 0;
        SetCopyCallForTesting(way == Way::KernelRefused  ? RefusedKernelCopy
                              : way == Way::KernelFailed ? FailedKernelCopy
                                                         : CountedKernelCopy);
        cancel = false;
        return FileCopier(way == Way::Blocks ? CopyMethod::Blocks : CopyMethod::Kernel, cancel);
    }

private slots:
    void cleanup() {
        SetCopyCallForTesting(nullptr);
        SetProgressIntervalForTesting(100'000'000);
    }

    void copiesTheSpanExactly_data() {
        AddWayColumn();
        QTest::addColumn<qint64>("sourceSize");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<qint64>("length");
        const qint64 fourGiB = 1LL << 32;
        const struct {
            const char* name;
            qint64 sourceSize, from, to, length;
        } spans[] = {
            {"not a multiple of the block size", 10001, 0, 0, 10001},
            {"a 1K piece in the middle", 10001, 5 * 1024, 0, 1024},
            {"into the middle of a joined file", 10001, 0, 3 * 1024 + 7, 5000},
            {"longer than one kernel copy", 2 * KernelCopyStep + 5, 3, 1, 2 * KernelCopyStep},
            {"across 4 GiB on both sides", fourGiB + 2 * FallbackBufferSize, fourGiB - 4097,
             fourGiB - 1, 2 * FallbackBufferSize + 4097},
        };
        for (const auto& [wayName, way] : Ways)
            for (const auto& span : spans)
                QTest::addRow("%s, %s", wayName, span.name)
                    << way << span.sourceSize << span.from << span.to << span.length;
    }
    void copiesTheSpanExactly() {
        QFETCH(Way, way);
        QFETCH(qint64, sourceSize);
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(qint64, length);
        const QString source = dir.filePath("source.bin");
        const QString target = dir.filePath("target.bin");
        const auto removeFiles = qScopeGuard([&] {
            QFile::remove(source);
            QFile::remove(target);
        });
        // Sparse, with the bytes in a window around the span, so that a span far into a large
        // file costs no disk space.
        const qint64 window = std::min(length + 8192, sourceSize);
        const qint64 windowStart = std::clamp(from - 4096, qint64(0), sourceSize - window);
        QFile::remove(source);
        TestFiles::WriteSparse(source, sourceSize, {windowStart},
                               TestFiles::Pattern(window, quint32(from)));
        TestFiles::Write(target, "");
        FileCopier copier = CopierForRow();
        QList<qint64> reports;
        SetProgressIntervalForTesting(0);

        const CheckedFile in = CheckedFile::OpenForReading(QFile::encodeName(source));
        const CheckedFile out = CheckedFile::CreateForWriting(QFile::encodeName(target));
        const qint64 copied = copier.Copy({in, from, out, to, length}, FaultReason::SourceShrank,
                                          [&](qint64 done) { reports << done; });

        QCOMPARE(copied, length);
        QCOMPARE(QFileInfo(target).size(), to + length);
        QCOMPARE(ReadRange(target, to, length), ReadRange(source, from, length));
        QCOMPARE(ReadRange(target, 0, std::min(to, qint64(4096))),
                 QByteArray(std::min(to, qint64(4096)), '\0'));
        // Each report is one step further, and no step is larger than the way's bound.
        QCOMPARE(reports.constLast(), length);
        qint64 previous = 0;
        for (qint64 done : reports) {
            QVERIFY(done > previous && done - previous <= StepOf(way));
            previous = done;
        }
        // The kernel is asked once per step, or once only where it refuses or fails.
        const int expectedCalls = way == Way::Blocks   ? 0
                                  : way == Way::Kernel ? int(reports.size())
                                                       : 1;
        QCOMPARE(kernelCalls.load(), expectedCalls);
    }

    // A cancel stops the copy after the step under way: what was copied is a correct prefix.
    void cancelStopsAfterOneStep_data() {
        AddWayColumn();
        for (const auto& [wayName, way] : Ways)
            QTest::newRow(wayName) << way;
    }
    void cancelStopsAfterOneStep() {
        QFETCH(Way, way);
        const qint64 length = 3 * KernelCopyStep;
        const QString source = dir.filePath("long.bin");
        const QByteArray bytes = TestFiles::Pattern(length, 9);
        TestFiles::Write(source, bytes);
        const QString target = dir.filePath("cancelled.bin");
        FileCopier copier = CopierForRow();
        SetProgressIntervalForTesting(0);

        const CheckedFile in = CheckedFile::OpenForReading(QFile::encodeName(source));
        const CheckedFile out = CheckedFile::CreateForWriting(QFile::encodeName(target));
        const qint64 copied = copier.Copy({in, 0, out, 0, length}, FaultReason::SourceShrank,
                                          [&](qint64) { cancel = true; });

        QCOMPARE(copied, StepOf(way));
        QCOMPARE(TestFiles::Read(target), bytes.left(copied));
    }

    // The window's copy moves 4 KiB at a time and asks the clock once per ClockReadBytes, not
    // after each block: a fresh copier's first report comes once that many bytes have moved.
    void firstReportAwaitsAClockRead_data() {
        QTest::addColumn<qint64>("length");
        QTest::addColumn<QList<qint64>>("reports");
        const qint64 read = ProgressClock::ClockReadBytes;
        QTest::newRow("one block short of a clock read") << read - CopyBlockSize << QList<qint64>{};
        QTest::newRow("a clock read's worth") << read << QList<qint64>{read};
    }
    void firstReportAwaitsAClockRead() {
        QFETCH(qint64, length);
        QFETCH(QList<qint64>, reports);
        const QString source = dir.filePath("clocked.bin");
        TestFiles::Write(source, TestFiles::Pattern(length, 5));
        const QString target = dir.filePath("clocked.copy");
        cancel = false;
        FileCopier copier(CopyMethod::Blocks, cancel);

        const CheckedFile in = CheckedFile::OpenForReading(QFile::encodeName(source));
        const CheckedFile out = CheckedFile::CreateForWriting(QFile::encodeName(target));
        QList<qint64> reported;
        copier.Copy({in, 0, out, 0, length}, FaultReason::SourceShrank,
                    [&](qint64 done) { reported << done; });

        QCOMPARE(reported, reports);
    }

    // Every failure names the file it belongs to, whichever way the bytes were moving.
    void faultsNameTheirFile_data() {
        AddWayColumn();
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("onTarget"); // the fault names the written file, not the read one
        QTest::addColumn<FileStep>("step");
        QTest::addColumn<FaultReason>("reason");
        QTest::addColumn<int>("error");
        const struct {
            const char* name;
            const char* fault;
            bool onTarget;
            FileStep step;
            FaultReason reason;
            int error;
        } faults[] = {
            {"source shorter than the span", "short", false, FileStep::Read,
             FaultReason::SourceShrank, 0},
            {"target on a full filesystem", "tmpfs", true, FileStep::Write,
             FaultReason::SystemError, ENOSPC},
            {"target is /dev/full", "devfull", true, FileStep::Write, FaultReason::SystemError,
             ENOSPC},
            // Memory that is not there reads as an I/O error.
            {"source failing with EIO", "unreadable", false, FileStep::Read,
             FaultReason::SystemError, EIO},
        };
        for (const auto& [wayName, way] : Ways)
            for (const auto& f : faults)
                QTest::addRow("%s, %s", wayName, f.name)
                    << way << QString(f.fault) << f.onTarget << f.step << f.reason << f.error;
    }
    void faultsNameTheirFile() {
        QFETCH(QString, fault);
        QFETCH(bool, onTarget);
        QFETCH(FileStep, step);
        QFETCH(FaultReason, reason);
        QFETCH(int, error);
        const QString small = dir.filePath("small");
        QVERIFY(QDir().mkpath(small));
        std::optional<TestFiles::Tmpfs> tmpfs;
        if (fault == "tmpfs") {
            tmpfs.emplace(small, 1024 * 1024);
            if (!tmpfs->IsMounted())
                QSKIP(qPrintable(tmpfs->Why()));
        }
        // On the full filesystem itself, so that the kernel copies there rather than refusing a
        // copy between two filesystems.
        const QString source = fault == "tmpfs"        ? small + "/source.bin"
                               : fault == "unreadable" ? "/proc/self/mem"
                                                       : dir.filePath("source.bin");
        const qint64 length = fault == "tmpfs" ? 700 * 1024 : 2 * 1024 * 1024;
        const QByteArray bytes = TestFiles::Pattern(fault == "short" ? length - 1000 : length, 4);
        if (fault != "unreadable")
            TestFiles::Write(source, bytes);
        const QString target = fault == "devfull" ? "/dev/full" : small + "/target.bin";
        FileCopier copier = CopierForRow();

        const CheckedFile in = CheckedFile::OpenForReading(QFile::encodeName(source));
        const CheckedFile written = CheckedFile::CreateForWriting(QFile::encodeName(target));
        std::optional<FileFault> raised;
        try {
            copier.Copy({in, 0, written, 0, length}, FaultReason::SourceShrank, [](qint64) {});
        } catch (const FileIoError& failure) {
            raised = failure.Fault();
        }

        QVERIFY(raised);
        QCOMPARE(QFile::decodeName(raised->path), onTarget ? target : source);
        QCOMPARE(raised->step, step);
        QCOMPARE(raised->reason, reason);
        QCOMPARE(raised->error, error);
        if (fault == "short")
            QCOMPARE(TestFiles::Read(target), bytes);
        if (fault == "tmpfs") {
            const QByteArray partial = TestFiles::Read(target);
            QCOMPARE(partial, bytes.left(partial.size()));
        }
    }
};

QTEST_GUILESS_MAIN(TestFileCopier)
#include "tst_FileCopier.moc"
