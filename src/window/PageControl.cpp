#include "window/PageControl.h"

#include "window/PageTabBar.h"

#include <QShortcut>

PageControl::PageControl(QWidget* parent)
    : QTabWidget(parent) {
    setTabBar(new PageTabBar(this));
    // The tab list alone takes the focus: a container that handed it on would be one more stop,
    // nameless and reported focused beside the tabs, for a screen reader.
    setFocusProxy(nullptr);
    setFocusPolicy(Qt::NoFocus);
    // Shortcuts rather than key handling: the keys work from the banner's links too, outside the
    // tabs, and a list under the focus cannot take Ctrl+PgUp/PgDn for itself. The last tab leads
    // round to the first and back.
    const auto step = [this](const QKeySequence& keys, int by) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [this, by] {
            if (count() > 0)
                setCurrentIndex((currentIndex() + by + count()) % count());
        });
    };
    step(QKeySequence(Qt::CTRL | Qt::Key_Tab), 1);
    step(QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1);
    // X11 reports Ctrl+Shift+Tab as Tab, and other platforms as Backtab, with Shift held.
    step(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1);
    step(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1);
    step(QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1);
}
