#include "window/ChunkSize.h"

#include <QRegularExpression>

qint64 SizeToBytes(SizeUnit unit, qint32 count) {
    const qint64 unitBytes = unit == SizeUnit::KB ? 1024 : 1024 * 1024;
    return qint64(count) * unitBytes;
}

namespace {

// The most characters of a typed text that a message quotes, so that a long paste still gives a
// message that fits the screen.
constexpr qsizetype QuotedLength = 60;

QString Quotable(const QString& text) {
    if (text.size() <= QuotedLength)
        return text;
    // A character outside the first plane is never cut in half.
    const qsizetype kept =
        text[QuotedLength - 1].isHighSurrogate() ? QuotedLength - 1 : QuotedLength;
    return text.left(kept) + QStringLiteral("…");
}

} // namespace

InvalidIntegerError::InvalidIntegerError(const QString& text)
    : std::runtime_error(
          QStringLiteral("'%1' is not a valid integer value").arg(Quotable(text)).toStdString()) {}

qint32 ParseSizeCount(const QString& text) {
    static const QRegularExpression strictInteger(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    bool ok = false;
    const qint32 value = text.toInt(&ok, 10);
    if (!strictInteger.match(text).hasMatch() || !ok)
        throw InvalidIntegerError(text);
    return value;
}
