#include "jobs/JoinWorker.h"
#include "jobs/RecordingView.h"
#include "jobs/SplitWorker.h"
#include "support/DamageableDisk.h"
#include "support/TestFiles.h"

#include <QtTest>
#include <optional>

// A split or join with a checksum list digests the bytes that it copies on a thread of its own,
// reading them beside the kernel's copy. On btrfs that copy shares the blocks and reads none of
// them, so a block that cannot be read fails on the digest's thread alone: the job fails there,
// naming the file that was read, and nothing vouches for the bytes that were never read.
class TestSpanDigest : public QObject {
    Q_OBJECT

    static constexpr qint64 PieceSize = 64 * 1024;
    const QByteArray bytes = TestFiles::Pattern(3 * PieceSize, 12);

    static QString Split(const QString& source, bool withList) {
        JobControl control;
        RecordingView view;
        SplitWorker({QFile::encodeName(source), QFile::encodeName(QFileInfo(source).path() + "/"),
                     PieceSize, CopyMethod::Kernel, withList},
                    control, view);
        return view.Outcomes().join(" | ");
    }

    // A disk of each test's own, since a damaged block stays damaged.
    std::optional<DamageableDisk> disk;

private slots:
    void init() {
        disk.emplace();
        if (!disk->IsMounted())
            QSKIP(qPrintable(disk->Why()));
    }
    void cleanup() { disk.reset(); }

    void splitFailsWhereTheDigestCannotRead_data() {
        QTest::addColumn<bool>("withList");
        QTest::addColumn<QString>("outcome"); // <disk>: the disk's folder
        QTest::addColumn<int>("pieces");      // the pieces written whole
        QTest::newRow("no list: nothing reads the damaged block") << false << "done" << 3;
        QTest::newRow("with a list")
            << true << "failed read <disk>big.bin: Input/output error" << 2;
    }
    void splitFailsWhereTheDigestCannotRead() {
        QFETCH(bool, withList);
        QFETCH(QString, outcome);
        QFETCH(int, pieces);
        const QString source = disk->Folder() + "big.bin";
        TestFiles::Write(source, bytes);
        QVERIFY2(disk->Damage(source, PieceSize + 100), qPrintable(disk->Why()));

        const QString ended = Split(source, withList);

        QVERIFY2(ended.startsWith(outcome.replace("<disk>", disk->Folder())), qPrintable(ended));
        const QStringList written =
            QDir(disk->Folder()).entryList({"big.bin.0*"}, QDir::Files, QDir::Name);
        QCOMPARE(written.size(), pieces);
        for (const QString& piece : written)
            QCOMPARE(QFileInfo(disk->Folder() + piece).size(), PieceSize);
        // No list names the whole file: its bytes were never all read.
        QVERIFY(!TestFiles::Read(disk->Folder() + "big.bin.md5").contains("  big.bin\n"));
    }

    void joinFailsWhereTheDigestCannotRead_data() {
        QTest::addColumn<bool>("withList");
        QTest::addColumn<bool>("existing"); // a file of the joined name is there before
        QTest::addColumn<QString>("outcome");
        QTest::newRow("no list: nothing reads the damaged block") << false << false << "done";
        // The joined file takes its name only once checked: nothing is left under it.
        QTest::newRow("with a list") << true << false
                                     << "failed read <disk>big.bin.002: Input/output error, "
                                        "nothing left <disk>out/big.bin";
        QTest::newRow("with a list, over an existing file")
            << true << true
            << "failed read <disk>big.bin.002: Input/output error, <disk>out/big.bin kept";
    }
    void joinFailsWhereTheDigestCannotRead() {
        QFETCH(bool, withList);
        QFETCH(bool, existing);
        QFETCH(QString, outcome);
        const QString folder = disk->Folder();
        TestFiles::Write(folder + "big.bin", bytes);
        QCOMPARE(Split(folder + "big.bin", true), "done");
        if (!withList)
            QVERIFY(QFile::remove(folder + "big.bin.md5"));
        QVERIFY(QDir().mkpath(folder + "out"));
        const QByteArray before = "the file joined before";
        if (existing)
            TestFiles::Write(folder + "out/big.bin", before);
        QVERIFY2(disk->Damage(folder + "big.bin.002", 100), qPrintable(disk->Why()));

        JobControl control;
        RecordingView view;
        JoinWorker({QFile::encodeName(folder + "big.bin.001"), QFile::encodeName(folder + "out/"),
                    CopyMethod::Kernel},
                   control, view);

        QCOMPARE(view.Outcomes(), QStringList{outcome.replace("<disk>", folder)});
        const QStringList left =
            QDir(folder + "out").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (existing) {
            QCOMPARE(TestFiles::Read(folder + "out/big.bin"), before);
            QCOMPARE(left, QStringList{"big.bin"});
        } else if (withList) {
            QCOMPARE(left, QStringList());
        }
    }
};

QTEST_GUILESS_MAIN(TestSpanDigest)
#include "tst_SpanDigest.moc"
