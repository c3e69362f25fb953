/*
 * Writes and reads the lines of an MD5 list in md5sum's text, binary and tagged forms.
 * ChecksumLine escapes a name and marks the line with a leading backslash; Read looks for that
 * mark and has Name undo the escapes. Tagged lines go to ReadTagged, while the others also depend
 * on `oneBlank`, which the reader carries from line to line, so one reader should take a list's
 * lines in order.
 */
#include "checksum/ChecksumLines.h"

namespace {

constexpr qsizetype HexLength = 32;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool NeedsEscape(const QByteArray& name) {
    return name.contains('\\') || name.contains('\n') || name.contains('\r');
}

QByteArray Escaped(const QByteArray& name) {
    QByteArray escaped = name;
    // Backslashes are doubled first; done last, that step would also double the ones just added,
    // and a line break would come out as two backslashes and an "n".
    return escaped.replace("\\", "\\\\").replace("\n", "\\n").replace("\r", "\\r");
}

// Undoes Escaped; nothing for a backslash that is followed by none of 'n', 'r' and another
// backslash.
std::optional<QByteArray> Unescaped(QByteArrayView text) {
    QByteArray name;
    name.reserve(text.size());
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] != '\\') {
            name += text[at];
            continue;
        }
        // Steps onto the character after the backslash; the size test comes first so that a
        // backslash at the very end is refused and not read past.
        if (++at == text.size() || (text[at] != 'n' && text[at] != 'r' && text[at] != '\\'))
            return std::nullopt;
        name += text[at] == 'n' ? '\n' : text[at] == 'r' ? '\r' : '\\';
    }
    return name;
}

bool IsHex(QByteArrayView text) {
    if (text.size() != HexLength)
        return false;
    for (const char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// A name ends at a NUL, as the system reads a path.
std::optional<QByteArray> Name(QByteArrayView text, bool escaped) {
    // Only the local view is shortened, and before unescaping, so what follows the NUL cannot make
    // the name malformed.
    if (const qsizetype nul = text.indexOf('\0'); nul >= 0)
        text.truncate(nul);
    return escaped ? Unescaped(text) : std::optional<QByteArray>(text.toByteArray());
}

// "(name) = hex", the rest of a tagged line after "MD5" and its blank.
std::optional<ChecksumEntry> ReadTagged(QByteArrayView rest, bool escaped) {
    // The last parenthesis closes the name, so a name may hold some itself: "(a(1).txt) = …" gives
    // "a(1).txt". As the text starts with "(", `close` is at least 1 and the length taken below is
    // never negative.
    const qsizetype close = rest.lastIndexOf(')');
    if (!rest.startsWith('(') || close < 0)
        return std::nullopt;
    qsizetype at = close + 1;
    while (at < rest.size() && IsBlank(rest[at]))
        ++at;
    if (at == rest.size() || rest[at] != '=')
        return std::nullopt;
    ++at;
    while (at < rest.size() && IsBlank(rest[at]))
        ++at;
    // The digest must reach the end of the line: a trailing blank makes it longer than 32
    // characters, and the line is refused.
    const QByteArrayView hex = rest.sliced(at);
    const auto name = Name(rest.sliced(1, close - 1), escaped);
    if (!IsHex(hex) || !name)
        return std::nullopt;
    return ChecksumEntry{hex.toByteArray(), *name};
}

} // namespace

QByteArray ChecksumLine(const QByteArray& hex, const QByteArray& name, ChecksumForm form,
                        LineEnd end) {
    // A line that ends in NUL can hold a line break in its name as it is, so only newline-ended
    // lines are escaped.
    const bool escaped = end == LineEnd::Newline && NeedsEscape(name);
    const QByteArray shown = escaped ? Escaped(name) : name;
    QByteArray line = escaped ? "\\" : "";
    switch (form) {
    case ChecksumForm::Text:
        line += hex + "  " + shown;
        break;
    case ChecksumForm::Binary:
        line += hex + " *" + shown;
        break;
    case ChecksumForm::Tagged:
        line += "MD5 (" + shown + ") = " + hex;
        break;
    }
    return line + (end == LineEnd::Newline ? '\n' : '\0');
}

QByteArray VerdictName(const QByteArray& name) {
    // Only a line break brings on the escaping, but then backslashes and carriage returns are
    // escaped too; a name with just a backslash stays as it is.
    return name.contains('\n') ? '\\' + Escaped(name) : name;
}

bool IsPassedOver(const QByteArray& line) {
    // A lone "\r" is an empty line of a list with CRLF line ends, seen before Read takes the "\r"
    // off.
    return line.startsWith('#') || line.isEmpty() || line == "\r";
}

std::optional<ChecksumEntry> ChecksumLineReader::Read(QByteArray line) {
    if (line.endsWith('\r'))
        line.chop(1);
    qsizetype at = 0;
    while (at < line.size() && IsBlank(line[at]))
        ++at;
    const bool escaped = at < line.size() && line[at] == '\\';
    at += escaped ? 1 : 0;
    const QByteArrayView rest = QByteArrayView(line).sliced(at);
    // "M" is no hex digit, so this cannot catch an untagged line. The blank after "MD5" may be
    // missing, as in "MD5(name)= …".
    if (rest.startsWith("MD5"))
        return ReadTagged(rest.sliced(rest.startsWith("MD5 ") ? 4 : 3), escaped);

    // The hex digits, one blank, then " " or "*" before the name, or (one-blank lists) the name.
    if (rest.size() < HexLength + 2 || !IsHex(rest.first(HexLength)) || !IsBlank(rest[HexLength]))
        return std::nullopt;
    qsizetype nameAt = HexLength + 1;
    // A marker counts only with a name after it. After 32 digits and a blank, " a" is a marker and
    // the name "a", while a lone "*" is itself the name.
    const bool marked = rest.size() - nameAt > 1 && (rest[nameAt] == ' ' || rest[nameAt] == '*');
    // The first untagged line to get here settles `oneBlank` for the reader, even if its name then
    // proves malformed. After Taken, a leading " " or "*" belongs to the name, so "*a" stays "*a";
    // after Refused, a line without a marker is malformed.
    if (!marked) {
        if (oneBlank == OneBlank::Refused)
            return std::nullopt;
        oneBlank = OneBlank::Taken;
    } else if (oneBlank != OneBlank::Taken) {
        oneBlank = OneBlank::Refused;
        ++nameAt;
    }
    const auto name = Name(rest.sliced(nameAt), escaped);
    if (!name)
        return std::nullopt;
    return ChecksumEntry{rest.first(HexLength).toByteArray(), *name};
}
