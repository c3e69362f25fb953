/*
 * Words the leftover notice, with one path when the first and last piece are the same and with
 * both ends otherwise.
 */
#include "app/LeftoverWords.h"

QString LeftoverWords(const LeftoverPieces& leftovers,
                      const std::function<QString(const LangKey::Text&)>& text,
                      const std::function<QString(const QByteArray&)>& shown) {
    if (leftovers.first == leftovers.last)
        return text(LangKey::MSG_SPLIT_LEFTOVER).arg(shown(leftovers.first));
    return text(LangKey::MSG_SPLIT_LEFTOVERS).arg(shown(leftovers.first), shown(leftovers.last));
}
