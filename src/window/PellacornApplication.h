#pragma once

#include <QApplication>
#include <functional>

// Shows a failure that escaped a window handler in an error box and lets the program go on.
void ShowErrorBox(const QString& message);

// Runs one window handler, turning a failure that escapes it into the error box.
void RunGuarded(const std::function<void()>& handler);

// The application object: a failure that escapes any event handler ends in the error box
// instead of ending the program.
class PellacornApplication : public QApplication {
    Q_OBJECT
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};
