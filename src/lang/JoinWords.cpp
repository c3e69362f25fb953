/*
 * Fills the join's message templates with file names in the form that wording.shown gives them.
 */
#include "lang/JoinWords.h"

QString NoListWords(const QByteArray& list, const Wording& wording) {
    return wording.text(LangKey::MSG_JOIN_NO_LIST).arg(wording.shown(list));
}

QString NotMadeWords(const QByteArray& joined, const Wording& wording) {
    return wording.text(LangKey::MSG_JOIN_NOT_MADE).arg(wording.shown(joined));
}

QString OldFileKeptWords(const QByteArray& joined, const Wording& wording) {
    return wording.text(LangKey::MSG_JOIN_OLD_KEPT).arg(wording.shown(joined));
}

QString IncompleteWords(const QByteArray& joined, qint64 held, qint64 total,
                        const Wording& wording) {
    // One arg call fills all three places in a single pass, so a %2 inside the file name is not
    // itself replaced.
    return wording.text(LangKey::MSG_JOIN_INCOMPLETE)
        .arg(wording.shown(joined), QString::number(held), QString::number(total));
}
