/*
 * Quoted names are decoded by the locale, plain ones by QFile's file-name rules.
 */
#include "window/ShownName.h"

#include "base/QuotedName.h"

#include <QFile>

QString ShownName(const QByteArray& path) {
    return HasUnprintable(path) ? QString::fromLocal8Bit(QuotedName(path))
                                : QFile::decodeName(path);
}
