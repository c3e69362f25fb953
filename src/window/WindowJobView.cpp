#include "window/WindowJobView.h"

#include "base/PathParts.h"
#include "lang/LangText.h"
#include "lang/OutcomeNotes.h"
#include "lang/ReasonWords.h"
#include "window/DesktopSignals.h"
#include "window/MessageBox.h"
#include "window/ShownName.h"

#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <algorithm>

const JobTexts SplitTexts{LangKey::SplitButton, LangKey::CMD_SPLIT, LangKey::MSG_SPLIT_SUCCESS,
                          LangKey::MSG_SPLIT_ERROR, LangKey::MSG_SPLIT_CANCEL};
const JobTexts JoinTexts{LangKey::JoinButton, LangKey::CMD_JOIN, LangKey::MSG_JOIN_SUCCESS,
                         LangKey::MSG_JOIN_ERROR, LangKey::MSG_JOIN_CANCEL};

namespace {

// The window's wording: the chosen language, and a file named by its name alone.
const Wording& WindowWording() {
    static const Wording wording{
        [](const LangKey::Text& key) { return GetLangText(key); },
        [](const QByteArray& path) { return ShownName(FileNamePart(path)); }};
    return wording;
}

QString WithFault(const LangKey::Text& text, const FileFault& fault) {
    // A file that the reason names beside the failed one goes by its name; one elsewhere, such as
    // a joined file kept in the temporary folder, by its whole path.
    const Wording wording{WindowWording().text, [&fault](const QByteArray& path) {
                              return FolderPart(path) == FolderPart(fault.path)
                                         ? ShownName(FileNamePart(path))
                                         : ShownName(path);
                          }};
    const QString reason = ReasonWords(fault, wording);
    const QString line =
        fault.path.isEmpty() ? reason : ShownName(fault.path) + QStringLiteral(": ") + reason;
    return GetLangText(text) + QLatin1Char('\n') + line;
}

// The lines beneath a job's message: the job's notes and, for a joined file that matches its
// set's checksum list, a line that says so; the terminal tells that on request alone.
QString Notes(const JobOutcome& outcome) {
    QStringList lines =
        OutcomeNotes(outcome, WindowWording()) + RecoveryNotes(outcome, WindowWording());
    const ChecksumCheck& check = outcome.checksum;
    if (check.result == ChecksumCheck::Result::Matched)
        lines << GetLangText(LangKey::MSG_JOIN_VERIFIED).arg(WindowWording().shown(check.list));
    return lines.join(QLatin1Char('\n'));
}

QString WithNotes(const QString& message, const JobOutcome& outcome) {
    const QString notes = Notes(outcome);
    return notes.isEmpty() ? message : message + QLatin1Char('\n') + notes;
}

} // namespace

QString OutcomeMessage(const JobOutcome& outcome, const JobTexts& texts) {
    switch (outcome.end) {
    case JobOutcome::End::Done:
        return WithNotes(GetLangText(texts.success), outcome);
    case JobOutcome::End::NoPieceSize:
        return GetLangText(LangKey::MSG_CHUNK_IS_ZERO);
    case JobOutcome::End::TooSmallToSplit:
    case JobOutcome::End::CountUnfit: // the window splits by size alone
        return GetLangText(LangKey::MSG_CHUNK_TOO_BIG);
    case JobOutcome::End::SourceUnopened:
        return WithFault(LangKey::MSG_FILE_ERROR, outcome.fault);
    case JobOutcome::End::Failed:
        return WithNotes(WithFault(texts.error, outcome.fault), outcome);
    case JobOutcome::End::Cancelled:
        // The cancel's own message came at the click; a second one only to tell what was left.
        return Notes(outcome).isEmpty() ? QString()
                                        : WithNotes(GetLangText(texts.cancelled), outcome);
    case JobOutcome::End::PieceUnopened:
        break;
    }
    return {};
}

WindowJobView::WindowJobView(QWidget& window, QProgressBar& progress, QPushButton& button,
                             const JobTexts& texts, JobControl& control, DesktopSignals* desktop)
    : window(window)
    , progress(progress)
    , button(button)
    , texts(texts)
    , control(control)
    , desktop(desktop) {}

bool WindowJobView::Start(const std::function<bool(JobControl&, JobView&)>& start) {
    control.cancel = false;
    if (!start(control, *this))
        return false;
    button.setText(GetLangText(LangKey::CMD_CANCEL));
    return true;
}

void WindowJobView::Cancel() {
    control.cancel = true;
    MessageBox::ShowGrowing(&window, MessageBox::Kind::Information, GetLangText(texts.cancelled),
                            addToCancelMessage);
    button.setText(GetLangText(texts.idleCaption));
    // A moment for the worker to see the flag before the window takes the next click.
    QThread::msleep(10);
}

bool WindowJobView::OffersCancel() const {
    return button.text() != GetLangText(texts.idleCaption);
}

void WindowJobView::ShowCaption() {
    // A running job keeps its Cancel caption: a start caption would let a second job begin.
    button.setText(
        GetLangText(control.running && !control.cancel ? LangKey::CMD_CANCEL : texts.caption));
}

template <typename Effect> void WindowJobView::OnWindowThread(Effect effect) {
    if (QThread::currentThread() == window.thread())
        effect();
    else
        QMetaObject::invokeMethod(&window, effect, Qt::BlockingQueuedConnection);
}

void WindowJobView::ShowProgress(const JobProgress& shown) {
    if (shown.percent == shownPercent)
        return;
    shownPercent = shown.percent;
    OnWindowThread([this, percent = shown.percent] {
        // The bar would draw itself at once, with the worker waiting for the drawing; with
        // updates off it is drawn when the window next draws, while the worker goes on.
        progress.setUpdatesEnabled(false);
        progress.setValue(percent);
        progress.setUpdatesEnabled(true);
        // A cancelled job's bar goes back to 0 once the job has ended, which the launcher has
        // been told.
        if (desktop && !control.cancel)
            desktop->JobProgressed(this, percent);
    });
}

void WindowJobView::ShowBytes(const JobProgress& shown) {
    // Inside a piece the bar moves too, but reaches 100 only once the last piece is whole.
    ShowProgress({std::min(shown.percent, 99), shown.done, shown.total});
}

void WindowJobView::ShowOutcome(const JobOutcome& outcome) {
    shownPercent = -1;
    // What a cancel left goes beneath the cancel's own message while that is still open, rather
    // than into a second box that repeats it.
    bool added = false;
    if (outcome.end == JobOutcome::End::Cancelled)
        OnWindowThread([this, &outcome, &added] {
            const QString notes = Notes(outcome);
            if (addToCancelMessage && !notes.isEmpty()) {
                addToCancelMessage(notes);
                added = true;
            }
        });
    const QString message = added ? QString() : OutcomeMessage(outcome, texts);
    // Before the box, which is modal and makes the window the active one.
    if (desktop)
        OnWindowThread([this, &message] { desktop->JobEnded(this, message); });
    if (!message.isEmpty()) {
        const bool fine =
            outcome.end == JobOutcome::End::Done || outcome.end == JobOutcome::End::Cancelled;
        const auto kind = fine ? MessageBox::Kind::Information : MessageBox::Kind::Warning;
        OnWindowThread([this, kind, &message] { MessageBox::Show(&window, kind, message); });
    }
    OnWindowThread([this] { button.setText(GetLangText(texts.idleCaption)); });
}
