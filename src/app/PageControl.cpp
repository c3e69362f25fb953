/*
 * Swaps in a tab bar that keeps the style's width but fixes the height; QTabWidget needs this
 * before tabs are added.
 */
#include "PageControl.h"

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
}
