/*
 * Picks a text from the view's wording and fills its places with names as that view shows them. A
 * run whose first and last piece are equal takes the text for one piece and is named once.
 */
#include "lang/LeftoverWords.h"

QString LeftoverWords(const QByteArray& first, const QByteArray& last, bool listed,
                      const Wording& wording) {
    if (first == last)
        return wording
            .text(listed ? LangKey::MSG_SPLIT_LEFTOVER_LISTED : LangKey::MSG_SPLIT_LEFTOVER)
            .arg(wording.shown(first));
    // Both names go into one arg() call, so a "%2" inside the first piece's name is not taken for
    // a place to fill.
    return wording.text(listed ? LangKey::MSG_SPLIT_LEFTOVERS_LISTED : LangKey::MSG_SPLIT_LEFTOVERS)
        .arg(wording.shown(first), wording.shown(last));
}

QString BeyondGapWords(const QByteArray& first, const QByteArray& last, const Wording& wording) {
    if (first == last)
        return wording.text(LangKey::MSG_SPLIT_BEYOND_GAP).arg(wording.shown(first));
    return wording.text(LangKey::MSG_SPLIT_BEYOND_GAPS)
        .arg(wording.shown(first), wording.shown(last));
}

QString CutShortWords(const QByteArray& piece, const Wording& wording) {
    return wording.text(LangKey::MSG_SPLIT_CUT_SHORT).arg(wording.shown(piece));
}

QString SourceGrewWords(const QByteArray& source, const Wording& wording) {
    return wording.text(LangKey::MSG_SPLIT_SOURCE_GREW).arg(wording.shown(source));
}
