/*
 * Checks the lines of text that OutcomeNotes makes of the ending of a split or join. No row runs a
 * real job: it fills in a JobOutcome by hand, with made-up paths, and gives the notes expected.
 * One test function then asks for the notes in a marked wording and compares the whole list, so a
 * missing note, an extra one or a changed order fails as well as a wrong word.
 */
#include "lang/OutcomeNotes.h"

#include <QtTest>
#include <cerrno>
#include <functional>

// Makes the type usable as a column of test data; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(JobOutcome)

namespace {

// The built-in English, with each file that a note names marked, so that a name that is left out
// or worded past the view's own way shows.
const Wording Marked{BuiltInText, [](const QByteArray& path) { return "<" + path + ">"; }};

// A split's ending with the pieces that `leave` names.
JobOutcome Leaving(const std::function<void(LeftoverPieces&)>& leave,
                   JobOutcome::End end = JobOutcome::End::Done) {
    // Sets the ending alone; the other members keep their defaults, so only what `leave` fills in
    // can give a note.
    JobOutcome outcome{end};
    leave(outcome.leftovers);
    return outcome;
}

// The braces go by the order of JobOutcome's members: the ending, two left empty, then the check.
// A member added before the check must be added here and in the row of the failed join too.
JobOutcome JoinDone(ChecksumCheck check) {
    return {JobOutcome::End::Done, {}, {}, std::move(check)};
}

} // namespace

// The notes beneath a job's ending, listed once for both views, in the wording that each hands
// over.
class TestOutcomeNotes : public QObject {
    Q_OBJECT

private slots:
    void listsEachNoteInTheViewsWording_data() {
        QTest::addColumn<JobOutcome>("outcome");
        QTest::addColumn<QStringList>("notes");
        // An outcome left at its defaults gives an empty list, not a list with an empty line.
        QTest::newRow("nothing to tell") << JobOutcome() << QStringList();
        QTest::newRow("a piece cut short")
            << Leaving([](LeftoverPieces& left) { left.cutShort = "/d/a.003"; },
                       JobOutcome::End::Cancelled)
            << QStringList{"</d/a.003> was left cut short."};
        // A first piece equal to the last means a single piece: one name, and the wording "is
        // left" and "take it in".
        QTest::newRow("one piece left after the new ones") << Leaving([](LeftoverPieces& left) {
            left.first = "/d/a.004";
            left.last = "/d/a.004";
        }) << QStringList{"</d/a.004> is left from an earlier split; a join would take it in."};
        // Two different ends give the plural, with only the ends named: a.005 lies between them
        // and does not appear.
        QTest::newRow("a run of pieces left after the new ones")
            << Leaving([](LeftoverPieces& left) {
                   left.first = "/d/a.004";
                   left.last = "/d/a.006";
               })
            << QStringList{"</d/a.004> … </d/a.006> are left from an earlier split; a join would "
                           "take them in."};
        // The pieces beyond a gap have a pair of names of their own, apart from `first` and
        // `last`. The consequence differs too: a join refuses the set, where pieces that follow on
        // directly would be taken in.
        QTest::newRow("one piece beyond a gap")
            << Leaving([](LeftoverPieces& left) {
                   left.beyondGapFirst = "/d/a.009";
                   left.beyondGapLast = "/d/a.009";
               })
            << QStringList{"</d/a.009> is left from an earlier split beyond a gap; a join of "
                           "this set refuses it."};
        QTest::newRow("a run of pieces beyond a gap")
            << Leaving([](LeftoverPieces& left) {
                   // The names are passed on as they stand, so the longer suffix of a.0012 is
                   // neither cut nor padded to match a.009.
                   left.beyondGapFirst = "/d/a.009";
                   left.beyondGapLast = "/d/a.0012";
               })
            << QStringList{"</d/a.009> … </d/a.0012> are left from an earlier split beyond a "
                           "gap; a join of this set refuses them."};
        // The names are those of a single leftover as before, but `listed` turns the consequence
        // round: with a checksum list beside the set, a join refuses the extra piece instead of
        // taking it in.
        QTest::newRow("one piece left beside the new set's list")
            << Leaving([](LeftoverPieces& left) {
                   left.first = left.last = "/d/a.004";
                   left.listed = true;
               })
            << QStringList{"</d/a.004> is left from an earlier split; a join of this set refuses "
                           "it, as the set's checksum list does not name it."};
        QTest::newRow("a run of pieces left beside the new set's list")
            << Leaving([](LeftoverPieces& left) {
                   left.first = "/d/a.004";
                   left.last = "/d/a.006";
                   left.listed = true;
               })
            << QStringList{"</d/a.004> … </d/a.006> are left from an earlier split; a join of "
                           "this set refuses them, as the set's checksum list does not name "
                           "them."};
        // Builds the ending of a join that did not finish, with what remains under the name of its
        // file and nothing else set.
        const auto stopped = [](JoinRemains remains, JobOutcome::End end) {
            JobOutcome outcome{end};
            outcome.remains = std::move(remains);
            return outcome;
        };
        // The kind of remains chooses the sentence in this row and the next three.
        QTest::newRow("a join that never named its file")
            << stopped({JoinRemains::Kind::NothingLeft, "/j/a"}, JobOutcome::End::Failed)
            << QStringList{"</j/a> was not made; nothing is left under its name."};
        QTest::newRow("a join that left the old file")
            << stopped({JoinRemains::Kind::OldFileKept, "/j/a"}, JobOutcome::End::Cancelled)
            << QStringList{"</j/a> keeps the bytes it had."};
        // The numbers are the bytes written and the full size, in that order: 10 of 30.
        QTest::newRow("a join that left what it wrote")
            << stopped({JoinRemains::Kind::Incomplete, "/j/a", 10, 30}, JobOutcome::End::Cancelled)
            << QStringList{"</j/a> is incomplete: it holds 10 of its 30 bytes."};
        // The path is set here as well, yet no note comes: the kind decides, not whether there is
        // a path.
        QTest::newRow("a join that ended before its file")
            << stopped({JoinRemains::Kind::None, "/j/a"}, JobOutcome::End::Failed) << QStringList();
        // The note names the list that was looked for. It belongs to a join that is done; the next
        // row has the same check with a failed ending and expects nothing.
        QTest::newRow("a set joined without a list")
            << JoinDone({ChecksumCheck::Result::NoList, "/p/a.md5", {}})
            << QStringList{"The joined file could not be checked: there is no </p/a.md5> beside "
                           "the pieces."};
        // A join that failed wrote no file that would want checking.
        QTest::newRow("a failed join without a list")
            << JobOutcome{JobOutcome::End::Failed,
                          {},
                          {},
                          {ChecksumCheck::Result::NoList, "/p/a.md5", {}}}
            << QStringList();
        // Only the path of the grown file is set; that alone brings the note.
        JobOutcome grew;
        grew.grownSource = "/s/a";
        QTest::newRow("a file that grew while it was split")
            << grew
            << QStringList{"</s/a> grew while it was being split; the pieces hold only what it "
                           "held when the split began."};
        // The fault names the first piece, while the sentence speaks of that piece's folder. The
        // reason at its end is the system's text for EACCES.
        JobOutcome unlisted;
        unlisted.gapsUnchecked = FileFault::System(FileStep::Read, "/p/a.001", EACCES);
        QTest::newRow("a set whose folder could not be listed")
            << unlisted
            << QStringList{"The set could not be checked for a gap, since the folder of "
                           "</p/a.001> could not be listed: Permission denied"};
        // The name that the list holds instead, "b", goes through the view's wording as well, so
        // it is marked like the path of the list.
        QTest::newRow("a list that could not be used")
            << JoinDone(
                   {ChecksumCheck::Result::Unchecked, "/p/a.md5",
                    FileFault::Own(FileStep::Read, "/p/a.md5", FaultReason::ListNamesOther, "b")})
            << QStringList{"The joined file could not be checked against </p/a.md5>: it lists "
                           "<b>, not the joined file"};
        // A match is no note: the window says so in a line of its own, the terminal on request.
        QTest::newRow("a joined file that matches its list")
            << JoinDone({ChecksumCheck::Result::Matched, "/p/a.md5", {}}) << QStringList();
        // The piece cut short is filled in last but told first: the order of the notes is fixed by
        // OutcomeNotes, not by the order in which the fields were set. A failed ending does not
        // hold these notes back.
        const JobOutcome failed = Leaving(
            [](LeftoverPieces& left) {
                left.first = left.last = "/d/a.003";
                left.beyondGapFirst = left.beyondGapLast = "/d/a.005";
                left.cutShort = "/d/a.002";
            },
            JobOutcome::End::Failed);
        QTest::newRow("several, in their order")
            << failed
            << QStringList{
                   "</d/a.002> was left cut short.",
                   "</d/a.003> is left from an earlier split; a join would take it in.",
                   "</d/a.005> is left from an earlier split beyond a gap; a join of this set "
                   "refuses it."};
    }
    void listsEachNoteInTheViewsWording() {
        QFETCH(JobOutcome, outcome);
        QFETCH(QStringList, notes);
        QCOMPARE(OutcomeNotes(outcome, Marked), notes);
    }
};

QTEST_GUILESS_MAIN(TestOutcomeNotes)
#include "tst_OutcomeNotes.moc"
