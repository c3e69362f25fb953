#include "window/PageControl.h"

#include <QShortcut>

namespace {
class FixedHeightTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    QSize tabSizeHint(int index) const override {
        return {QTabBar::tabSizeHint(index).width(), TabHeight};
    }

private:
    static constexpr int TabHeight = 26;
};
} // namespace

PageControl::PageControl(QWidget* parent)
    : QTabWidget(parent) {
    setTabBar(new FixedHeightTabBar(this));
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
    step(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1);
    step(QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1);
}
