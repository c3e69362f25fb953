/*
 * Turns the facts of a finished job into lines of text in the view's wording. OutcomeNotes gathers
 * the warnings and RecoveryNotes what recovery files did; both go through the outcome in a fixed
 * order and add a line only where a fact is set, so an outcome with nothing to tell gives an empty
 * list. An empty file name stands for "nothing to tell" throughout.
 */
#include "lang/OutcomeNotes.h"

#include "lang/ReasonWords.h"

namespace {

// `one` for a single file, `several` for the run from `first` to `last`.
QString FileOrRun(const LangKey::Text& one, const LangKey::Text& several, const QByteArray& first,
                  const QByteArray& last, const Wording& wording) {
    if (first == last)
        return wording.text(one).arg(wording.shown(first));
    return wording.text(several).arg(wording.shown(first), wording.shown(last));
}

// What a join that did not finish left under the joined file's name; empty for anything else.
QString RemainsWords(const JoinRemains& remains, const Wording& wording) {
    switch (remains.kind) {
    case JoinRemains::Kind::NothingLeft:
        return wording.text(LangKey::MSG_JOIN_NOT_MADE).arg(wording.shown(remains.path));
    case JoinRemains::Kind::OldFileKept:
        return wording.text(LangKey::MSG_JOIN_OLD_KEPT).arg(wording.shown(remains.path));
    case JoinRemains::Kind::Incomplete:
        // The two numbers are made into texts so that one arg() call fills all three places.
        return wording.text(LangKey::MSG_JOIN_INCOMPLETE)
            .arg(wording.shown(remains.path), QString::number(remains.held),
                 QString::number(remains.total));
    // Nothing to tell: the empty text returned below makes OutcomeNotes add no line.
    case JoinRemains::Kind::None:
        break;
    }
    return {};
}

} // namespace

QStringList OutcomeNotes(const JobOutcome& outcome, const Wording& wording) {
    QStringList notes;
    // Adds the line for one file, or nothing when the file's name is empty, so callers need no
    // check of their own.
    const auto naming = [&](const LangKey::Text& text, const QByteArray& file) {
        if (!file.isEmpty())
            notes << wording.text(text).arg(wording.shown(file));
    };
    const LeftoverPieces& left = outcome.leftovers;
    naming(LangKey::MSG_SPLIT_CUT_SHORT, left.cutShort);
    // Beside the new set's list, which does not list them, a join refuses them.
    if (!left.first.isEmpty() && left.listed)
        notes << FileOrRun(LangKey::MSG_SPLIT_LEFTOVER_LISTED, LangKey::MSG_SPLIT_LEFTOVERS_LISTED,
                           left.first, left.last, wording);
    else if (!left.first.isEmpty())
        notes << FileOrRun(LangKey::MSG_SPLIT_LEFTOVER, LangKey::MSG_SPLIT_LEFTOVERS, left.first,
                           left.last, wording);
    // Told apart from the run above, as both may be set: pieces right after the new ones, and more
    // beyond a gap.
    if (!left.beyondGapFirst.isEmpty())
        notes << FileOrRun(LangKey::MSG_SPLIT_BEYOND_GAP, LangKey::MSG_SPLIT_BEYOND_GAPS,
                           left.beyondGapFirst, left.beyondGapLast, wording);
    naming(LangKey::MSG_SPLIT_SOURCE_GREW, outcome.grownSource);
    if (const QString remains = RemainsWords(outcome.remains, wording); !remains.isEmpty())
        notes << remains;
    if (const std::optional<FileFault>& unlisted = outcome.gapsUnchecked)
        notes << wording.text(LangKey::MSG_JOIN_GAPS_UNCHECKED)
                     .arg(wording.shown(unlisted->path), ReasonWords(*unlisted, wording));
    const ChecksumCheck& check = outcome.checksum;
    // A missing list is told only for a job that is Done, whereas the unchecked result below is
    // told however the job ended.
    if (outcome.end == JobOutcome::End::Done && check.result == ChecksumCheck::Result::NoList)
        naming(LangKey::MSG_JOIN_NO_LIST, check.list);
    if (check.result == ChecksumCheck::Result::Unchecked)
        notes << wording.text(LangKey::MSG_JOIN_UNCHECKED)
                     .arg(wording.shown(check.list), ReasonWords(check.why, wording));
    return notes;
}

QStringList RecoveryNotes(const JobOutcome& outcome, const Wording& wording) {
    QStringList notes;
    if (!outcome.recoveryIndex.isEmpty())
        notes << wording.text(LangKey::MSG_SPLIT_RECOVERY)
                     .arg(wording.shown(outcome.recoveryIndex))
                     .arg(outcome.piecesItCanLose);
    // Without this check, a job that rebuilt nothing would get a line with an empty place for the
    // names.
    if (!outcome.rebuiltPieces.empty())
        notes << RebuiltWords(outcome.rebuiltPieces, wording);
    return notes;
}

QString RebuiltWords(const std::vector<QByteArray>& pieces, const Wording& wording) {
    QStringList names;
    for (const QByteArray& piece : pieces)
        names << wording.shown(piece);
    return wording.text(LangKey::MSG_PIECES_REBUILT).arg(names.join(QStringLiteral(", ")));
}
