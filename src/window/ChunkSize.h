#pragma once

#include <QString>
#include <stdexcept>

// The Splitter tab's piece size: the count typed into its size field, in the unit chosen beside it.

enum class SizeUnit : quint8 { KB = 1, MB = 2 };

// Bytes per piece: the count widened to 64 bits before it is multiplied, so every result is exact.
qint64 SizeToBytes(SizeUnit unit, qint32 count);

// Raised for a size text that is not a 32-bit decimal integer.
class InvalidIntegerError : public std::runtime_error {
public:
    explicit InvalidIntegerError(const QString& text);
};

// Reads decimal digits with one optional sign, nothing else, within the 32-bit range.
qint32 ParseSizeCount(const QString& text);
