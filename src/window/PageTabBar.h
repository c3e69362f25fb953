#pragma once

#include <QTabBar>

// The tab bar of the window's pages: tabs of a fixed height of 26 pixels, whatever the style would
// pick. Screen readers meet it as a page tab list whose current tab is selected, and which reports
// the keyboard focus on that tab alone, only while the tab list has it.
class PageTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit PageTabBar(QWidget* parent = nullptr);

protected:
    QSize tabSizeHint(int index) const override;
    void focusInEvent(QFocusEvent* event) override;

private:
    static constexpr int TabHeight = 26;
};
