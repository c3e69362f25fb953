#include "lang/LeftoverWords.h"

QString LeftoverWords(const QByteArray& first, const QByteArray& last, const Wording& wording) {
    if (first == last)
        return wording.text(LangKey::MSG_SPLIT_LEFTOVER).arg(wording.shown(first));
    return wording.text(LangKey::MSG_SPLIT_LEFTOVERS)
        .arg(wording.shown(first), wording.shown(last));
}
