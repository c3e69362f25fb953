/*
 * Turns a count and a unit into bytes, and text into such a count, throwing when the text is not a
 * plain decimal integer that fits 32 bits.
 */
#include "ChunkSize.h"

#include <QRegularExpression>

qint64 SizeToBytes(SizeUnit unit, qint32 count) {
    const qint64 unitBytes = unit == SizeUnit::KB ? 1024 : 1024 * 1024;
    // Widened before multiplying: 4096 units of 1048576 bytes make 4294967296, too many for 32
    // bits.
    return qint64(count) * unitBytes;
}

InvalidIntegerError::InvalidIntegerError(const QString& text)
    : std::runtime_error(
          QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString()) {}

qint32 ParseSizeCount(const QString& text) {
    static const QRegularExpression strictInteger(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    bool ok = false;
    const qint32 value = text.toInt(&ok, 10);
    // Both tests are needed: toInt ignores blanks around the digits, and the pattern lets
    // 2147483648 through.
    if (!strictInteger.match(text).hasMatch() || !ok)
        throw InvalidIntegerError(text);
    return value;
}
