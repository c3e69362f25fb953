#include "AppInfo.h"
#include "ErrorBox.h"
#include "TerminalCommand.h"
#include "TfrmMain.h"
#include "WindowFont.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    if (IsTerminalCommand(argc, argv))
        return RunTerminalCommand(argc, argv);

    PellacornApplication app(argc, argv);
    QApplication::setApplicationName(AppTitle);
    // Links the running window to its menu entry on Wayland.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.Pellacorn"));
    LoadWindowFont();

    TfrmMain frmMain;
    frmMain.show();
    const int code = app.exec();

    // Workers are never waited for: one may still be copying, or waiting on the window that is
    // gone. Nothing is saved at exit, so the process ends here without tearing down what they use.
    std::fflush(nullptr);
    std::_Exit(code);
}
