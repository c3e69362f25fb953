#pragma once

#include "JobView.h"

class QProgressBar;
class QPushButton;
class QWidget;

// A worker's view of the window: one progress bar, one button and the window's message boxes.
// Calls from a worker run on the window thread while the worker waits; calls made on the window
// thread itself run at once, since a blocking hand-over to oneself would never return.
class WindowJobView : public JobView {
public:
    WindowJobView(QWidget& window, QProgressBar& progress, QPushButton& button);

    void SetProgress(int percent) override;
    void SetCaption(const QString& caption) override;
    void ShowWarning(const QString& text) override;
    void ShowInfo(const QString& text) override;

private:
    template <typename Effect> void OnWindowThread(Effect effect);

    QWidget& window;
    QProgressBar& progress;
    QPushButton& button;
};
