#pragma once

#include <QTabBar>
#include <QTabWidget>

// The window's tab control: tabs of a fixed height of 26 pixels, whatever the style would pick.
class PageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent = nullptr);
};
