/*
 * Looks up one entry by loading the start of the file, decoding it whole to UTF-16 and scanning it
 * line by line until the entry is found or its section ends. The scan works on views into the
 * decoded string, and nothing is kept between calls.
 */
#include "lang/IniReader.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>

namespace {

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f';
}

QStringView TrimBlanks(QStringView text) {
    while (!text.isEmpty() && IsBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && IsBlank(text.back()))
        text.chop(1);
    return text;
}

char16_t FoldAsciiCase(QChar c) {
    const char16_t u = c.unicode();
    return u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u;
}

bool EqualIgnoringAsciiCase(QStringView a, QStringView b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](QChar x, QChar y) { return FoldAsciiCase(x) == FoldAsciiCase(y); });
}

QString Decode(QByteArrayView bytes) {
    const auto decodeUtf16 = [bytes](QStringConverter::Encoding encoding) {
        // The two mark bytes are cut off below, so ConvertInitialBom only makes a second U+FEFF
        // right after them stay in the text instead of being dropped.
        QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless |
                                             QStringConverter::Flag::ConvertInitialBom);
        return QString(decoder(bytes.sliced(2)));
    };
    if (bytes.startsWith("\xFF\xFE"))
        return decodeUtf16(QStringConverter::Utf16LE);
    if (bytes.startsWith("\xFE\xFF"))
        return decodeUtf16(QStringConverter::Utf16BE);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    return QString::fromUtf8(bytes);
}

QString EntryText(QStringView text) {
    text = TrimBlanks(text);
    // Blanks were trimmed before the quotes go, so those inside the quotes stay: " a " keeps a
    // blank on each side of the a. The size check keeps a lone quote from counting as both ends.
    if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') &&
        text.back() == text.front()) {
        text = text.sliced(1, text.size() - 2);
    }
    if (text.size() > MaxIniTextLength) {
        text.truncate(MaxIniTextLength);
        // Never hand out half of a character that the cut went through.
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    return text.toString();
}

} // namespace

std::optional<QString> FindIniText(QByteArrayView contents, QStringView section, QStringView key) {
    const QString decoded = Decode(contents);
    const QStringView text = decoded;
    bool inSection = false;
    for (qsizetype lineStart = 0; lineStart < text.size();) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < text.size() && text[lineEnd] != u'\n' && text[lineEnd] != u'\r')
            ++lineEnd;
        const QStringView line = TrimBlanks(text.sliced(lineStart, lineEnd - lineStart));
        // Steps over one terminator, so CR LF yields an extra empty line, which is skipped below.
        // After a last line with no terminator this is size + 1, which still ends the loop.
        lineStart = lineEnd + 1;

        if (line.isEmpty() || line.front() == u';')
            continue;
        if (line.front() == u'[') {
            // The last bracket closes the name, so [a]b] names a]b. A header without one is
            // skipped and leaves the current section open.
            const qsizetype close = line.lastIndexOf(u']');
            if (close < 0)
                continue;
            if (inSection)
                return std::nullopt; // only the first section of the name counts
            inSection = EqualIgnoringAsciiCase(TrimBlanks(line.sliced(1, close - 1)), section);
            continue;
        }
        if (!inSection)
            continue;
        // The first = splits the line, so a=b=c has the key a and the text b=c.
        const qsizetype equals = line.indexOf(u'=');
        if (equals >= 0 && EqualIgnoringAsciiCase(TrimBlanks(line.first(equals)), key))
            return EntryText(line.sliced(equals + 1));
    }
    return std::nullopt;
}

std::optional<QString> ReadIniText(const QString& path, QStringView section, QStringView key) {
    // Regular files only: opening a FIFO or a device could block the lookup forever.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray contents = file.read(MaxIniFileBytes);
    // A failed read can also return an empty array, so the error state is what tells it from an
    // empty file.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return FindIniText(contents, section, key);
}
