#include "jobs/JoinWorker.h"
#include "jobs/RecordingView.h"
#include "jobs/SplitWorker.h"
#include "recovery/VerifySet.h"
#include "support/TestFiles.h"

#include <QtTest>

namespace {
JobControl job;
} // namespace

// The split's recovery step and the join's repair, as the workers report them.
class TestRecoveryJobs : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString folder;
    QByteArray original;

    QByteArray At(const QString& name) const { return QFile::encodeName(folder + name); }
    QString Split(RecordingView& view, int recoveryPieces, bool checksum = false) {
        job.cancel = false;
        TSplitJob split{At("data.bin"), QFile::encodeName(folder), 1000, CopyMethod::Blocks,
                        checksum};
        split.RecoveryPieces = recoveryPieces;
        SplitWorker(split, job, view);
        const QStringList outcomes = view.Outcomes();
        return outcomes.size() == 1 ? outcomes.front() : outcomes.join(" | ");
    }
    QString Join(RecordingView& view) {
        job.cancel = false;
        JoinWorker(TJoinJob{At("data.bin.001"), At("out/")}, job, view);
        const QStringList outcomes = view.Outcomes();
        return outcomes.size() == 1 ? outcomes.front() : outcomes.join(" | ");
    }
    QStringList RecoveryFiles() const { return QDir(folder).entryList({"*.par2"}, QDir::Files); }

private slots:
    void init() {
        folder = dir.filePath(QString::number(QRandomGenerator::global()->generate())) + "/";
        QVERIFY(QDir().mkpath(folder + "out"));
        original = TestFiles::Pattern(4500, 9);
        TestFiles::Write(folder + "data.bin", original);
    }

    // The recovery files take the pieces' MD5s that the split computed, with its list or
    // without one: each piece, the last one shorter than the others, is found whole by them.
    void splitSaysHowManyPiecesTheSetCanLose_data() {
        QTest::addColumn<bool>("checksum");
        QTest::newRow("with its list") << true;
        QTest::newRow("without a list") << false;
    }
    void splitSaysHowManyPiecesTheSetCanLose() {
        QFETCH(bool, checksum);
        RecordingView view;
        QCOMPARE(Split(view, 2, checksum), QString("done, data.bin.par2 can lose 2"));
        QCOMPARE(RecoveryFiles(),
                 (QStringList{"data.bin.par2", "data.bin.vol0+1.par2", "data.bin.vol1+1.par2"}));
        QCOMPARE(view.LastProgress(), 100);
        QCOMPARE(QFileInfo::exists(folder + "data.bin.md5"), checksum);
        const SetCheck check = VerifySet(At("data.bin.par2"), job.cancel, {});
        QCOMPARE(check.outcome.end, RecoveryEnd::Done);
        QCOMPARE(int(check.pieces.size()), 5);
        QVERIFY(check.Whole());
    }

    // A cancel while the recovery files are made leaves none of them, and every piece whole.
    void cancelDuringRecoveryLeavesNoRecoveryFile() {
        RecordingView view;
        const QString index = folder + "data.bin.par2";
        view.onEffect = [&](const QString& effect) {
            if (effect.startsWith("progress ") && view.FilesWritten().contains(index))
                job.cancel = true;
        };
        QCOMPARE(Split(view, 2), QString("cancelled"));
        QCOMPARE(RecoveryFiles(), QStringList());
        for (int k = 1; k <= 5; ++k)
            QCOMPARE(TestFiles::Read(folder + "data.bin.00" + QString::number(k)),
                     original.mid((k - 1) * 1000, 1000));
    }

    // A NAME.par2 that describes no set leaves the join as it is without one.
    void indexOfNoSetLeavesTheJoinAsItWas_data() {
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("whole set") << QStringList{} << "done";
        QTest::newRow("a piece missing")
            << QStringList{"data.bin.003"}
            << "failed open FOLDER/data.bin.003: missing, while data.bin.004 is there";
    }
    void indexOfNoSetLeavesTheJoinAsItWas() {
        QFETCH(QStringList, deleted);
        QFETCH(QString, outcome);
        RecordingView split;
        QCOMPARE(Split(split, 0), QString("done"));
        TestFiles::Write(folder + "data.bin.par2", "no packets here");
        for (const QString& name : deleted)
            QVERIFY(QFile::remove(folder + name));
        RecordingView view;
        // The folder is the test's own, made after the table.
        QCOMPARE(Join(view), outcome.replace("FOLDER/", folder));
        if (deleted.isEmpty())
            QCOMPARE(TestFiles::Read(folder + "out/data.bin"), original);
    }

    // A whole set beside its recovery files and its list joins as it would without the recovery
    // files: nothing more is read, reported or written.
    void wholeSetJoinsAsWithoutRecoveryFiles() {
        RecordingView split;
        QCOMPARE(Split(split, 2, true), QString("done, data.bin.par2 can lose 2"));
        RecordingView withRecovery;
        QCOMPARE(Join(withRecovery), "done, matches " + folder + "data.bin.md5");
        for (const QString& file : RecoveryFiles())
            QVERIFY(QFile::remove(folder + file));
        RecordingView without;
        QCOMPARE(Join(without), "done, matches " + folder + "data.bin.md5");
        QCOMPARE(withRecovery.Effects(), without.Effects());
        QCOMPARE(withRecovery.FilesWritten(), without.FilesWritten());
    }

    // Pieces other than the index describes them are rebuilt before the join, which then writes
    // the joined file once, rather than joining a wrong file first.
    void joinRepairsFirstWhatTheIndexShows_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("the last piece deleted") << "deleted";
        QTest::newRow("the last piece cut short") << "cut short";
    }
    void joinRepairsFirstWhatTheIndexShows() {
        QFETCH(QString, how);
        RecordingView split;
        QCOMPARE(Split(split, 1, true), QString("done, data.bin.par2 can lose 1"));
        if (how == "deleted")
            QVERIFY(QFile::remove(folder + "data.bin.005"));
        else
            TestFiles::Write(folder + "data.bin.005", original.mid(4000, 300));
        RecordingView view;
        QCOMPARE(Join(view),
                 QString("done, rebuilt data.bin.005, matches " + folder + "data.bin.md5"));
        QCOMPARE(view.FilesWritten(), QStringList{folder + "out/data.bin"});
        QCOMPARE(TestFiles::Read(folder + "out/data.bin"), original);
    }

    // The join's checks find the fault: a damaged piece of the right size, told by the list.
    void joinRebuildsWhatTheListFindsDamaged() {
        RecordingView split;
        QCOMPARE(Split(split, 1, true), QString("done, data.bin.par2 can lose 1"));
        QByteArray bytes = TestFiles::Read(folder + "data.bin.004");
        bytes[10] = char(~bytes[10]);
        TestFiles::Write(folder + "data.bin.004", bytes);
        RecordingView view;
        QCOMPARE(Join(view),
                 QString("done, rebuilt data.bin.004, matches " + folder + "data.bin.md5"));
        QCOMPARE(TestFiles::Read(folder + "out/data.bin"), original);
        QCOMPARE(TestFiles::Read(folder + "data.bin.004"), original.mid(3000, 1000));
    }
};

QTEST_GUILESS_MAIN(TestRecoveryJobs)
#include "tst_RecoveryJobs.moc"
