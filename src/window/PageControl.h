#pragma once

#include <QTabWidget>

// The window's tab control, on a PageTabBar, switched with Ctrl+Tab and Ctrl+PgUp/PgDn from
// anywhere in the window.
class PageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent = nullptr);
};
