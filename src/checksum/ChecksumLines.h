#pragma once

#include <QByteArray>
#include <optional>

// The lines of md5sum's format, written and read as md5sum writes and reads them.

// The forms of md5sum's lines: "hex  name", "hex *name" (read in binary mode, which on Linux
// reads the same bytes), and the tagged "MD5 (name) = hex" of BSD's md5 and md5sum --tag.
enum class ChecksumForm { Text, Binary, Tagged };

// What ends each line: a line break, or a NUL as md5sum -z writes it.
enum class LineEnd { Newline, Nul };

// "hex  name\n" or another form; a name holding a backslash, a line break or a carriage return
// is escaped, and the line then starts with a backslash, so that 'md5sum -c' reads the name back.
// A line that ends in a NUL keeps its name as it is.
QByteArray ChecksumLine(const QByteArray& hex, const QByteArray& name,
                        ChecksumForm form = ChecksumForm::Text, LineEnd end = LineEnd::Newline);

// The name as 'md5sum -c' shows it before its verdict: a name with a line break escaped and led
// by a backslash, any other name as it is.
QByteArray VerdictName(const QByteArray& name);

// Whether 'md5sum -c' passes over `line` (its line break removed) without counting it: a comment,
// which starts with '#', or a line that holds nothing but a carriage return.
bool IsPassedOver(const QByteArray& line);

struct ChecksumEntry {
    QByteArray hex; // 32 hex digits, in either case
    QByteArray name;
};

// Reads the lines of one or more checksum lists in turn. Besides "hex  name" and "hex *name" it
// takes the tagged "MD5 (name) = hex" and, when a list starts that way, "hex name" with one
// blank; like md5sum, it then holds every list to that choice.
class ChecksumLineReader {
public:
    // The entry that `line` (its line break removed) holds; nothing when it is not one.
    std::optional<ChecksumEntry> Read(QByteArray line);

private:
    enum class OneBlank { Unknown, Refused, Taken };
    OneBlank oneBlank = OneBlank::Unknown;
};
