#include "window/WindowFont.h"

#include <QFontDatabase>
#include <QStringList>

void LoadWindowFont() {
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        return;
    // Debian's metric-compatible Tahoma lives with Wine, outside fontconfig's folders.
    for (const char* face : {"tahoma.ttf", "tahomabd.ttf"})
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/") + face);
}
