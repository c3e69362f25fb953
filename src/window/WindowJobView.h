#pragma once

#include "jobs/JobControl.h"
#include "jobs/JobView.h"
#include "lang/LangKeys.h"
#include "window/MessageBox.h"

#include <functional>

class DesktopSignals;
class QProgressBar;
class QPushButton;
class QWidget;

// The texts with which the window shows a job's button and endings.
struct JobTexts {
    const LangKey::Text& caption;     // the button's caption as the language sets it
    const LangKey::Text& idleCaption; // the caption once a job ends or is cancelled
    const LangKey::Text& success;
    const LangKey::Text& error;
    const LangKey::Text& cancelled;
};
extern const JobTexts SplitTexts;
extern const JobTexts JoinTexts;

// The message for a job's ending in the current language: the job's text and, for a failure,
// a line beneath it naming the file and the reason. Empty for an ending that shows no box.
QString OutcomeMessage(const JobOutcome& outcome, const JobTexts& texts);

// A job of the window: its progress bar, its button, which offers Cancel while the job runs,
// and the window's message boxes. Calls from a worker run on the window thread while the worker
// waits; calls made on the window thread itself run at once, since a blocking hand-over to oneself
// would never return. The desktop, when given, hears of the progress and of the ending before the
// window shows it.
class WindowJobView : public JobView {
public:
    WindowJobView(QWidget& window, QProgressBar& progress, QPushButton& button,
                  const JobTexts& texts, JobControl& control, DesktopSignals* desktop = nullptr);

    // Whether a click on the button cancels: whenever it shows other than the idle caption, as
    // after a start, or where the language's caption for the button differs from it.
    bool OffersCancel() const;
    // Starts a job through `start`, with this view and its control; the button then offers to
    // cancel it.
    bool Start(const std::function<bool(JobControl&, JobView&)>& start);
    // Cancels the running job, says so, and lets the button start a new one.
    void Cancel();
    // Puts the button's caption in the current language.
    void ShowCaption();

    void ShowProgress(const JobProgress& progress) override;
    void ShowBytes(const JobProgress& progress) override;
    void ShowOutcome(const JobOutcome& outcome) override;

private:
    template <typename Effect> void OnWindowThread(Effect effect);

    QWidget& window;
    QProgressBar& progress;
    QPushButton& button;
    const JobTexts& texts;
    JobControl& control;
    DesktopSignals* desktop;
    // The figure on the bar as the job's thread last set it: a window round trip for a figure
    // that did not change would slow a split into many small pieces.
    int shownPercent = -1;
    // While the cancel's message is open: adds what the cancelled job left beneath it.
    MessageBox::AddLines addToCancelMessage;
};
