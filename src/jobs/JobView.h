#pragma once

#include <QString>

// What a split or join worker shows: its own progress bar, its own button and the message boxes.
// The window carries each call out on its own thread and returns once it is done, so a worker
// waits while its message box is open.
class JobView {
public:
    virtual ~JobView() = default;
    virtual void SetProgress(int percent) = 0;
    virtual void SetCaption(const QString& caption) = 0;
    virtual void ShowWarning(const QString& text) = 0;
    virtual void ShowInfo(const QString& text) = 0;
};
