/*
 * Turns a std::exception from a handler or from Qt's event delivery into an error box over the
 * active window.
 */
#include "window/PellacornApplication.h"

#include "window/MessageBox.h"

#include <exception>

void ShowErrorBox(const QString& message) {
    MessageBox::Show(QApplication::activeWindow(), MessageBox::Kind::Error, message);
}

void RunGuarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& failure) {
        ShowErrorBox(QString::fromUtf8(failure.what()));
    }
}

bool PellacornApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& failure) {
        ShowErrorBox(QString::fromUtf8(failure.what()));
        // Qt is told that the event was not handled.
        return false;
    }
}
