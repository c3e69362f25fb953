#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

// Reads texts from INI files by the rules of the Windows private-profile reader, which the
// language files are written for:
// - a line is a "[section]" header or a "key=text" entry; every other line is skipped, and so
//   is a line whose first non-blank character is ";";
// - section and key names match without regard to ASCII letter case;
// - blanks around a section name, a key and a text are dropped;
// - a text wrapped in one pair of matching double or single quotes loses them;
// - only the first section of a name is read, and in it the first entry of a key;
// - the contents are UTF-16 LE or BE when they start with that byte order mark, else UTF-8;
// - a text is cut to MaxIniTextLength UTF-16 code units.

inline constexpr qsizetype MaxIniTextLength = 2047;

// Language files hold a few kilobytes; reading stops here so that a huge file cannot stall a
// lookup or exhaust memory.
inline constexpr qint64 MaxIniFileBytes = 1 << 20;

// The text of `key` in `section` of an INI file's contents; nothing when either is absent.
std::optional<QString> FindIniText(QByteArrayView contents, QStringView section, QStringView key);

// The same from the file at `path`, of which the first MaxIniFileBytes bytes are read; nothing
// also when `path` names no existing file or the file cannot be read.
std::optional<QString> ReadIniText(const QString& path, QStringView section, QStringView key);
