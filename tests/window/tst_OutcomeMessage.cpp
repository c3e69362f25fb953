/*
 * Checks the exact sentence that OutcomeMessage builds from a job's outcome, without opening a
 * window. The data function pairs an outcome, and whether the job was a split, with the text
 * expected; the test function then runs once per row, picks the split or the join wording and
 * compares. The rows cover notes added to a success as well as failures.
 */
#include "window/WindowJobView.h"

#include <QtTest>

// Lets the test table hold a JobOutcome in a column and QFETCH take it out again.
Q_DECLARE_METATYPE(JobOutcome)

// How the window words a job's ending where it names more than the job's own file.
class TestOutcomeMessage : public QObject {
    Q_OBJECT

private slots:
    void namesWhatTheEndingInvolves_data() {
        QTest::addColumn<JobOutcome>("outcome");
        QTest::addColumn<bool>("split");
        QTest::addColumn<QString>("message");
        JobOutcome grew{JobOutcome::End::Done};
        grew.grownSource = "/data/movie.avi";
        QTest::newRow("a split whose file grew")
            << grew << true
            << "File split successfully.\nmovie.avi grew while it was being split; the pieces "
               "hold only what it held when the split began.";
        // The join itself succeeded, so the outcome stays Done; the fault only adds a second line,
        // with the system's words for EACCES at its end.
        JobOutcome unlisted{JobOutcome::End::Done};
        unlisted.gapsUnchecked = FileFault::System(FileStep::Read, "/data/x.001", EACCES);
        QTest::newRow("a join whose folder could not be listed")
            << unlisted << false
            << "Files joined successfully.\nThe set could not be checked for a gap, since the "
               "folder of x.001 could not be listed: Permission denied";
        // The fourth argument is the second path that the fault involves, here where the joined
        // file was kept.
        FileFault kept = FileFault::Own(FileStep::Replace, "/data/out/movie.avi",
                                        FaultReason::KeptAside, "/tmp/movie.avi.pellacorn-Ab12Cd");
        // The fault is the program's own kind, yet it carries a system error too: the message
        // gives the reason for ENOSPC first, then where the file is kept.
        kept.error = ENOSPC;
        QTest::newRow("a joined file kept in another folder")
            << JobOutcome{JobOutcome::End::Failed, kept} << false
            << "An error occured in the joining operation.\n/data/out/movie.avi: No space left "
               "on device; the whole joined file is kept as /tmp/movie.avi.pellacorn-Ab12Cd";
        // The missing piece is shown with its whole path, the piece that proves the gap by its
        // name alone.
        QTest::newRow("a piece missing beside the others")
            << JobOutcome{JobOutcome::End::Failed,
                          FileFault::Own(FileStep::Open, "/data/x.002", FaultReason::PieceMissing,
                                         "/data/x.003")}
            << false
            << "An error occured in the joining operation.\n/data/x.002: missing, while x.003 is "
               "there";
        // A control character would break the message's line, or act unseen: it is shown as the
        // terminal quotes it.
        QTest::newRow("a name with a line break")
            << JobOutcome{JobOutcome::End::Failed,
                          FileFault::System(FileStep::Open, "/data/no\nsuch.003", ENOENT)}
            << false
            << "An error occured in the joining operation.\n'/data/no'$'\\n''such.003': No such "
               "file or directory";
        // Quoting is decided per name: x.002 stays plain in the same message in which the tab
        // forces quotes on its neighbour.
        QTest::newRow("a piece missing beside one whose name holds a tab")
            << JobOutcome{JobOutcome::End::Failed,
                          FileFault::Own(FileStep::Open, "/data/x.002", FaultReason::PieceMissing,
                                         "/data/x\t.003")}
            << false
            << "An error occured in the joining operation.\n/data/x.002: missing, while "
               "'x'$'\\t''.003' is there";
    }
    void namesWhatTheEndingInvolves() {
        QFETCH(JobOutcome, outcome);
        QFETCH(bool, split);
        QFETCH(QString, message);
        QCOMPARE(OutcomeMessage(outcome, split ? SplitTexts : JoinTexts), message);
    }
};

QTEST_GUILESS_MAIN(TestOutcomeMessage)
#include "tst_OutcomeMessage.moc"
