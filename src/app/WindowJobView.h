#pragma once

#include "jobs/JobView.h"
#include "lang/LangKeys.h"

class QProgressBar;
class QPushButton;
class QWidget;

// The texts with which the window shows a job's button and endings.
struct JobTexts {
    const LangKey::Text& idleCaption;
    const LangKey::Text& success;
    const LangKey::Text& error;
};
extern const JobTexts SplitTexts;
extern const JobTexts JoinTexts;

// The message for a job's ending in the current language: the job's text and, for a failure,
// a line beneath it naming the file and the reason. Empty for an ending that shows no box.
QString OutcomeMessage(const JobOutcome& outcome, const JobTexts& texts);

// A worker's view of the window: one progress bar, one button and the window's message boxes.
// Calls from a worker run on the window thread while the worker waits; calls made on the window
// thread itself run at once, since a blocking hand-over to oneself would never return.
class WindowJobView : public JobView {
public:
    WindowJobView(QWidget& window, QProgressBar& progress, QPushButton& button,
                  const JobTexts& texts);

    void ShowProgress(const JobProgress& progress) override;
    void ShowOutcome(const JobOutcome& outcome) override;

private:
    template <typename Effect> void OnWindowThread(Effect effect);

    QWidget& window;
    QProgressBar& progress;
    QPushButton& button;
    const JobTexts& texts;
    // The figure on the bar as the job's thread last set it: a window round trip for a figure
    // that did not change would slow a split into many small pieces.
    int shownPercent = -1;
};
