#include "AppInfo.h"
#include "ErrorBox.h"
#include "SplitWorker.h"
#include "TfrmMain.h"

#include <QFontDatabase>

#include <cstdlib>

int main(int argc, char* argv[])
{
    PellacornApplication app(argc, argv);
    QApplication::setApplicationName(AppTitle);
    QApplication::setApplicationDisplayName(AppTitle);
    // Debian ships a metric-compatible Tahoma with Wine, outside fontconfig's folders.
    for (const char* face : {"tahoma.ttf", "tahomabd.ttf"})
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/") + face);

    TfrmMain frmMain;
    frmMain.show();
    const int code = app.exec();

    // A worker may still wait on the window that is gone: end without waiting for it and
    // without tearing down what it still uses.
    if (SplitRunning)
        std::_Exit(0);
    return code;
}
