#include "window/RunWindow.h"

#include "base/AppInfo.h"
#include "jobs/UnstoppableWork.h"
#include "window/PellacornApplication.h"
#include "window/StartFiles.h"
#include "window/TfrmMain.h"
#include "window/WindowFont.h"

#include <QByteArray>
#include <QList>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <tuple>

namespace {

// Qt's messages while the window's platform starts, held back: when no display can be reached Qt
// ends the program with a fatal message, and the user gets one line of ours instead.
QList<std::tuple<QtMsgType, QString>> startupMessages;

[[noreturn]] void NoDisplay() {
    std::fputs("pellacorn: cannot open the window: no display can be reached; the terminal "
               "commands split, join and md5 need none (see 'pellacorn --help')\n",
               stderr);
    std::_Exit(1);
}

void HoldStartupMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) {
        startupMessages.append({type, message});
        return;
    }
    NoDisplay();
}

} // namespace

void RunWindow(int argc, char* argv[]) {
    const QtMessageHandler previousHandler = qInstallMessageHandler(HoldStartupMessage);
    PellacornApplication app(argc, argv);
    // A platform that starts without a screen, such as linuxfb without a framebuffer, would
    // abort once the window is made.
    if (QGuiApplication::primaryScreen() == nullptr)
        NoDisplay();
    qInstallMessageHandler(previousHandler);
    for (const auto& [type, message] : startupMessages)
        qt_message_output(type, {}, message);
    QApplication::setApplicationName(AppTitle);
    // Links the running window to its menu entry on Wayland.
    QGuiApplication::setDesktopFileName(AppDesktopId);
    LoadWindowFont();

    // INT, TERM and HUP end the program as they would by default, but wait for a copy over an
    // old file to be done.
    HandleEndingSignals(EndBySignal);
    TfrmMain frmMain;
    frmMain.show();
    // What Qt left of the arguments, its own options taken out, once the window is on the screen:
    // a message box or a checksum then opens over it.
    const QList<QByteArray> given(argv + 1, argv + argc);
    QTimer::singleShot(0, &frmMain, [&frmMain, given] { OpenStartFiles(frmMain, given); });
    const int code = app.exec();

    // Workers are never waited for: one may still be copying, or waiting on the window that is
    // gone. Nothing is saved at exit, so the process ends here without tearing down what they use;
    // only a copy over an old file is let finish, which cut would leave neither file whole.
    frmMain.hide();
    WaitForUnstoppableWork();
    std::fflush(nullptr);
    std::_Exit(code);
}
