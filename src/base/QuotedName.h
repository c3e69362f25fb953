#pragma once

#include <QByteArray>
#include <QByteArrayView>

// A file name as the terminal's messages show it, in the shell-escape style of coreutils' own
// messages: 'plain name', "it's" when a single quote is the only thing to quote, and any control
// character or byte that the locale cannot print as a $'\n' or $'\377' piece, so that nothing in
// a name can act on the terminal and the text can be pasted back into a shell.
QByteArray QuotedName(QByteArrayView name);

// The same, but quoted only where the name needs it, as md5sum and other coreutils name a file
// before a colon: a name of letters, digits and the marks "%+,-./@]_" stays as it is, and so does
// one that adds "#" or "~" after its start, "{" or "}" beside other characters, or characters of
// the locale that print; anything else, a colon included, is quoted as QuotedName quotes it.
QByteArray QuotedNameWhereNeeded(QByteArrayView name);

// Whether `name` holds anything that QuotedName writes as a $'…' piece: a control character, such
// as a line break, or a byte that the locale cannot print.
bool HasUnprintable(QByteArrayView name);
