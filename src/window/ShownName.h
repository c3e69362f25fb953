#pragma once

#include <QByteArray>
#include <QString>

// A file's name or path as the window's messages show it: as text, unless it holds a control
// character, such as a line break, or a byte that is no character. Such a name is quoted as the
// terminal quotes it, each of those written as an escape, so that it neither breaks the message's
// lines nor hides what the name is.
QString ShownName(const QByteArray& path);
