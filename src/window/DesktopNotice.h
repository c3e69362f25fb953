#pragma once

#include <QDBusConnection>
#include <QString>

class QWidget;

// Tells the desktop how a job of the window ended, as a notification of the desktop's own, for a
// user who is looking at another window. Every call over the bus is asynchronous: without a
// notification service, or without a session bus, nothing is shown, nothing is said and the
// window never waits.
class DesktopNotice {
public:
    // Notices about the jobs of `window`, which outlives this, sent over `bus`.
    explicit DesktopNotice(const QWidget& window,
                           const QDBusConnection& bus = QDBusConnection::sessionBus());

    // Shows `body` under the title AppTitle, unless `window`, or a message box or dialog of it,
    // is the active window: there the user sees the outcome anyway. Call it before the window
    // shows the outcome, which may make it active.
    void Send(const QString& body) const;

private:
    const QWidget& window;
    QDBusConnection bus;
};
