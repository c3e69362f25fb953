#pragma once

#include <QTabBar>
#include <QTabWidget>

// The window's tab control: tabs of a fixed height of 26 pixels, whatever the style would pick,
// switched with Ctrl+Tab and Ctrl+PgUp/PgDn from anywhere in the window.
class PageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent = nullptr);
};
