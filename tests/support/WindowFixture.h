#pragma once

#include "window/MessageBox.h"
#include "window/TfrmMain.h"

#include <QList>
#include <QStringList>
#include <memory>

// The window as its tests drive it. A test class inherits it beside QObject, opens the window in
// init() and closes it in cleanup(); each test then starts from a window of its own and no boxes.
class WindowFixture {
protected:
    std::unique_ptr<TfrmMain> frm;
    // The message boxes the window showed, in order: answered at once instead of on the screen.
    QStringList boxes;
    QList<MessageBox::Kind> kinds;

    // Shows a new window in place of any earlier one; false when it never reached the screen.
    [[nodiscard]] bool Open();
    // Waits for the split and the join to end, then closes the window, forgets the boxes and gives
    // message boxes back to the screen; false when a job was still running after a minute.
    [[nodiscard]] bool Close();
};
