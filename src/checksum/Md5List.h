#pragma once

#include "base/FileFault.h"
#include "checksum/Md5Digest.h"

#include <QByteArray>
#include <optional>
#include <variant>

// The checksum list that travels with a piece set: one line in md5sum's format, for the file the
// set was split from, so that 'md5sum -c' checks the joined file with it.

// "hex  name\n", as md5sum writes it (ChecksumLine).
QByteArray Md5ListLine(const Md5Digest::Bytes& digest, const QByteArray& name);

struct ListedDigest {
    Md5Digest::Bytes digest{};
    QByteArray name; // unescaped
};

// The one entry that a list holds, read as 'md5sum -c' reads a line ("hex  name", "hex *name",
// the tagged form, escapes as md5sum writes them), with a final line break or none. Nothing for
// anything else, more lines included.
std::optional<ListedDigest> ParseMd5List(const QByteArray& contents);

// No list at `path` (nothing of that name), the entry it holds, or why it cannot be used: it
// cannot be read, or is no list (ListMalformed).
struct NoMd5List {};
using Md5ListRead = std::variant<NoMd5List, ListedDigest, FileFault>;
Md5ListRead ReadMd5List(const QByteArray& path);
