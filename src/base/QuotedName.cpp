#include "base/QuotedName.h"

#include <cwchar>
#include <cwctype>

namespace {

// The letter of the C escape that stands for `byte`, or 0 where it takes octal digits.
char EscapeLetter(unsigned char byte) {
    switch (byte) {
    case '\a':
        return 'a';
    case '\b':
        return 'b';
    case '\f':
        return 'f';
    case '\n':
        return 'n';
    case '\r':
        return 'r';
    case '\t':
        return 't';
    case '\v':
        return 'v';
    default:
        return 0;
    }
}

// How many bytes from `at` make one character that the locale prints; 0 when the byte at `at`
// is to be escaped (a control character, a byte that starts no character, an unprintable one).
qsizetype PrintableLength(QByteArrayView name, qsizetype at) {
    const auto byte = static_cast<unsigned char>(name[at]);
    if (byte < 0x80)
        return byte >= 0x20 && byte < 0x7f ? 1 : 0;
    std::mbstate_t state{};
    wchar_t character = 0;
    const size_t length =
        std::mbrtowc(&character, name.data() + at, size_t(name.size() - at), &state);
    if (length == size_t(-1) || length == size_t(-2) || length == 0 || !std::iswprint(character))
        return 0;
    return qsizetype(length);
}

// True when every character of `name` is a letter or a digit of ASCII, one of `marks`, one of
// `firstMarks` at the start or of `laterMarks` after it, or a character of the locale that prints.
bool MadeOf(QByteArrayView name, QByteArrayView marks, QByteArrayView firstMarks,
            QByteArrayView laterMarks) {
    for (qsizetype at = 0; at < name.size();) {
        const auto byte = static_cast<unsigned char>(name[at]);
        const bool plain = (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= 'A' && byte <= 'Z') || marks.contains(char(byte)) ||
                           (at == 0 ? firstMarks : laterMarks).contains(char(byte));
        if (plain) {
            ++at;
            continue;
        }
        const qsizetype length = byte >= 0x80 ? PrintableLength(name, at) : 0;
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

// True when the name reads the same between double quotes: coreutils then prefers "it's" to
// 'it'\''s'. A '#' or '~' qualifies only at the start.
bool FitsDoubleQuotes(QByteArrayView name) {
    return MadeOf(name, "%+,-./:]_' @", "#~", "");
}

// True when `name` reads as it is in a shell and before a colon.
bool NeedsNoQuotes(QByteArrayView name) {
    return !name.isEmpty() && name != "{" && name != "}" && MadeOf(name, "%+,-./@]_{}", "", "#~");
}

} // namespace

QByteArray QuotedNameWhereNeeded(QByteArrayView name) {
    return NeedsNoQuotes(name) ? name.toByteArray() : QuotedName(name);
}

QByteArray QuotedName(QByteArrayView name) {
    if (name.contains('\'') && FitsDoubleQuotes(name))
        return '"' + name.toByteArray() + '"';
    QByteArray quoted = "'";
    bool inEscapes = false; // inside a $'…' piece
    for (qsizetype at = 0; at < name.size();) {
        const qsizetype length = PrintableLength(name, at);
        if (length == 0) {
            if (!inEscapes)
                quoted += "'$'";
            inEscapes = true;
            const auto byte = static_cast<unsigned char>(name[at++]);
            if (const char letter = EscapeLetter(byte))
                quoted += QByteArray("\\") + letter;
            else
                quoted += '\\' + QByteArray::number(byte, 8).rightJustified(3, '0');
            continue;
        }
        if (inEscapes)
            quoted += "''";
        inEscapes = false;
        if (name[at] == '\'')
            quoted += "'\\''";
        else
            quoted += name.sliced(at, length);
        at += length;
    }
    return quoted + '\'';
}

bool HasUnprintable(QByteArrayView name) {
    for (qsizetype at = 0; at < name.size();) {
        const qsizetype length = PrintableLength(name, at);
        if (length == 0)
            return true;
        at += length;
    }
    return false;
}
