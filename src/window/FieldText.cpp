#include "window/FieldText.h"

namespace {
template <typename Text> Text Trimmed(const Text& text, auto code) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && code(text[begin]) <= 32)
        ++begin;
    while (end > begin && code(text[end - 1]) <= 32)
        --end;
    return text.sliced(begin, end - begin);
}
} // namespace

QString TrimControlAndBlanks(const QString& text) {
    return Trimmed(text, [](QChar c) { return c.unicode(); });
}

QByteArray TrimControlAndBlanks(const QByteArray& path) {
    // As unsigned: the bytes of a name that is not ASCII would count as negative.
    return Trimmed(path, [](char c) { return uchar(c); });
}
