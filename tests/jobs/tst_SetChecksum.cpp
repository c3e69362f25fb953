#include "checksum/Md5List.h"
#include "jobs/JoinWorker.h"
#include "jobs/PieceNames.h"
#include "jobs/RecordingView.h"
#include "jobs/SplitWorker.h"
#include "support/ChildProcess.h"
#include "support/TestFiles.h"

#include <QtTest>
#include <functional>

// A set that carries its checksum: the split writes it beside the pieces, and the join checks
// the file it writes against it.

namespace {
JobControl splitJob;
JobControl joinJob;
using Change = std::function<void(const QString& folder)>;
} // namespace
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(CopyMethod)

class TestSetChecksum : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    int runs = 0;
    const QByteArray bytes = TestFiles::Pattern(300000);

    // Splits `bytes` as big.bin into a new folder, with its checksum list; returns the folder.
    QString SplitWithChecksum(CopyMethod method) {
        const QString folder = dir.path() + "/run" + QString::number(++runs) + "/";
        QDir().mkpath(folder);
        TestFiles::Write(folder + "big.bin", bytes);
        RecordingView view;
        splitJob.cancel = false;
        SplitWorker({QFile::encodeName(folder + "big.bin"), QFile::encodeName(folder), 100000,
                     method, true},
                    splitJob, view);
        if (view.Outcomes() != QStringList{"done"})
            qWarning() << view.Outcomes();
        return folder;
    }
    static QString Join(const QString& folder, const QString& into, CopyMethod method) {
        RecordingView view;
        joinJob.cancel = false;
        JoinWorker({QFile::encodeName(folder + "big.bin.001"), QFile::encodeName(into), method},
                   joinJob, view);
        return view.Outcomes().join(" | ");
    }

private slots:
    void splitWritesWhatMd5sumChecks_data() {
        QTest::addColumn<CopyMethod>("method");
        QTest::newRow("blocks") << CopyMethod::Blocks;
        QTest::newRow("in the kernel") << CopyMethod::Kernel;
    }
    void splitWritesWhatMd5sumChecks() {
        QFETCH(CopyMethod, method);
        const QString folder = SplitWithChecksum(method);
        const ChildProcess::Result sum = ChildProcess::Run("md5sum", {"big.bin"}, folder);
        QCOMPARE(TestFiles::Read(folder + "big.bin.md5"), sum.out);
        QVERIFY(QFile::rename(folder + "big.bin", folder + "original"));

        QCOMPARE(Join(folder, folder, method), "done, matches " + folder + "big.bin.md5");
        const ChildProcess::Result check =
            ChildProcess::Run("md5sum", {"-c", "big.bin.md5"}, folder);
        QCOMPARE(check.out, QByteArray("big.bin: OK\n"));
        QCOMPARE(check.status, 0);
    }

    // A split without the list, beside one that an earlier split wrote, says that a join will
    // check against it.
    void splitNamesAListThatItDidNotWrite() {
        const QString folder = SplitWithChecksum(CopyMethod::Blocks);
        const QByteArray list = TestFiles::Read(folder + "big.bin.md5");
        RecordingView view;
        splitJob.cancel = false;
        SplitWorker({QFile::encodeName(folder + "big.bin"), QFile::encodeName(folder), 100000},
                    splitJob, view);
        QCOMPARE(view.Outcomes(), QStringList{"done, stale list " + folder + "big.bin.md5"});
        QCOMPARE(TestFiles::Read(folder + "big.bin.md5"), list);
    }

    void joinChecksWhatItWrites_data() {
        QTest::addColumn<CopyMethod>("method");
        QTest::addColumn<Change>("change");
        QTest::addColumn<QString>("outcome"); // <list>: the list's path, <x>: the joined file's
        QTest::addColumn<bool>("joined");     // whether the joined file replaced the old one
        const QString differs = "failed <x>: its MD5 is <found>, while big.bin.md5 gives <wanted>";
        const Change alterOneByte = [](const QString& folder) {
            QFile piece(folder + "big.bin.002");
            QVERIFY(piece.open(QIODevice::ReadWrite));
            piece.seek(777);
            QVERIFY(piece.write("\x01", 1) == 1);
        };
        QTest::newRow("one byte altered") << CopyMethod::Blocks << alterOneByte << differs << false;
        QTest::newRow("one byte altered, in the kernel")
            << CopyMethod::Kernel << alterOneByte << differs << false;
        QTest::newRow("list malformed") << CopyMethod::Blocks << Change([](const QString& folder) {
            TestFiles::Write(folder + "big.bin.md5", "big.bin: OK\n");
        }) << "done, unchecked failed read <list>: no checksum line in md5sum's format"
                                        << true;
        QTest::newRow("list of another file")
            << CopyMethod::Kernel << Change([](const QString& folder) {
                   QByteArray line = TestFiles::Read(folder + "big.bin.md5");
                   TestFiles::Write(folder + "big.bin.md5", line.replace("big.bin", "other"));
               })
            << "done, unchecked failed read <list>: it lists other, not the joined file" << true;
        QTest::newRow("list unreadable") << CopyMethod::Blocks << Change([](const QString& folder) {
            QVERIFY(QFile::remove(folder + "big.bin.md5"));
            QVERIFY(QDir().mkdir(folder + "big.bin.md5"));
        }) << "done, unchecked failed open <list>: Is a directory"
                                         << true;
    }
    void joinChecksWhatItWrites() {
        QFETCH(CopyMethod, method);
        QFETCH(Change, change);
        QFETCH(QString, outcome);
        QFETCH(bool, joined);
        const QString folder = SplitWithChecksum(method);
        const QString wanted =
            QString::fromLatin1(TestFiles::Read(folder + "big.bin.md5").left(32));
        change(folder);
        if (QTest::currentTestFailed())
            return;
        // The join into a folder that holds the original: a failed check keeps its bytes.
        const QString into = folder + "back/";
        QDir().mkpath(into);
        TestFiles::Write(into + "big.bin", "the original");
        QByteArray pieces;
        for (int k = 1; k <= 3; ++k)
            pieces += TestFiles::Read(folder + "big.bin.00" + QString::number(k));
        const QString found =
            QString::fromLatin1(QCryptographicHash::hash(pieces, QCryptographicHash::Md5).toHex());

        const QString result = Join(folder, into, method);

        QCOMPARE(result, outcome.replace("<list>", folder + "big.bin.md5")
                             .replace("<x>", into + "big.bin")
                             .replace("<found>", found)
                             .replace("<wanted>", wanted));
        QCOMPARE(TestFiles::Read(into + "big.bin"), joined ? pieces : QByteArray("the original"));
    }
};

QTEST_GUILESS_MAIN(TestSetChecksum)
#include "tst_SetChecksum.moc"
