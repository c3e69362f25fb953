/*
 * Turns progress, caption and message calls into small lambdas that OnWindowThread runs where the
 * widgets live, so a worker showing a message box stays blocked until Show returns.
 */
#include "WindowJobView.h"

#include "MessageBox.h"

#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

WindowJobView::WindowJobView(QWidget& window, QProgressBar& progress, QPushButton& button)
    : window(window)
    , progress(progress)
    , button(button) {}

template <typename Effect> void WindowJobView::OnWindowThread(Effect effect) {
    if (QThread::currentThread() == window.thread())
        effect();
    else
        QMetaObject::invokeMethod(&window, effect, Qt::BlockingQueuedConnection);
}

void WindowJobView::SetProgress(int percent) {
    OnWindowThread([this, percent] { progress.setValue(percent); });
}

void WindowJobView::SetCaption(const QString& caption) {
    // Capturing the caller's string by reference holds only because OnWindowThread returns after
    // the effect has run; a plain queued call could leave it dangling.
    OnWindowThread([this, &caption] { button.setText(caption); });
}

void WindowJobView::ShowWarning(const QString& text) {
    OnWindowThread([this, &text] { MessageBox::Show(&window, MessageBox::Kind::Warning, text); });
}

void WindowJobView::ShowInfo(const QString& text) {
    OnWindowThread(
        [this, &text] { MessageBox::Show(&window, MessageBox::Kind::Information, text); });
}
