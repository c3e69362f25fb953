/*
 * Two indices close in from the ends; in a text of blanks alone they meet, which gives the empty
 * text.
 */
#include "window/FieldText.h"

QString TrimControlAndBlanks(const QString& text) {
    const auto isTrimmed = [](QChar c) { return c.unicode() <= 32; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text[begin]))
        ++begin;
    while (end > begin && isTrimmed(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}
