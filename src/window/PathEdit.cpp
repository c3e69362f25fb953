/*
 * Remembers a path's bytes beside their decoded text; an edit typed back returns those bytes
 * again.
 */
#include "window/PathEdit.h"

#include <QFile>

void PathEdit::setPath(const QByteArray& path) {
    bytes = path;
    shown = QFile::decodeName(path);
    setText(shown);
}

QByteArray PathEdit::path() const {
    return text() == shown ? bytes : QFile::encodeName(text());
}
