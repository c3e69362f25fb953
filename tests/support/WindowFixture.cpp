#include "support/WindowFixture.h"

#include "jobs/JoinWorker.h"
#include "jobs/SplitWorker.h"

#include <QtTest>

bool WindowFixture::Open() {
    MessageBox::SetAnswerer([this](MessageBox::Kind kind, const QString& text) {
        kinds << kind;
        boxes << text;
    });
    // The old window goes first, as it does when the program is started again.
    frm.reset();
    frm = std::make_unique<TfrmMain>();
    frm->show();
    return QTest::qWaitForWindowExposed(frm.get());
}

bool WindowFixture::Close() {
    // A window closed under a running worker would leave it writing to a window that is gone.
    if (frm) {
        frm->close();
        const auto idle = [this] {
            return !frm->SplitRunning && !frm->JoinRunning && !frm->ChecksumJob.running;
        };
        if (!QTest::qWaitFor(idle, 60000))
            return false;
    }
    frm.reset();
    boxes.clear();
    kinds.clear();
    MessageBox::SetAnswerer({});
    return true;
}
