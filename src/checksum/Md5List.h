#pragma once

#include "base/FileFault.h"
#include "checksum/Md5Digest.h"

#include <QByteArray>
#include <variant>
#include <vector>

// The checksum list that travels with a piece set, in md5sum's format: a line for each piece and
// one for the file that the set was split from, so that 'md5sum -c' checks the pieces and the
// joined file beside it.

// "hex  name\n", as md5sum writes it (ChecksumLine).
QByteArray Md5ListLine(const Md5Digest::Bytes& digest, const QByteArray& name);

struct ListedDigest {
    Md5Digest::Bytes digest{};
    QByteArray name; // unescaped
    bool operator==(const ListedDigest&) const = default;
};

// The entries of a list's lines in their order, read as 'md5sum -c' reads them ("hex  name",
// "hex *name", the tagged form, digits in either case, escapes as md5sum writes them, a carriage
// return before a line break); a line in no such form, such as a blank one, is passed over.
std::vector<ListedDigest> ParseMd5List(const QByteArrayView& contents);

// No list at `path` (nothing of that name), the entries it holds, or why it cannot be used: it
// cannot be read, holds more than `largest` bytes (ListTooLarge), holds nothing but blanks
// (ListEmpty), or no line in md5sum's format (ListMalformed). Read once, under a shared lock, so
// that a list that a split is still writing is refused as in use.
struct NoMd5List {};
using Md5ListRead = std::variant<NoMd5List, std::vector<ListedDigest>, FileFault>;
Md5ListRead ReadMd5List(const QByteArray& path, qint64 largest);
