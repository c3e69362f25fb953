#include "window/DesktopNotice.h"

#include "base/AppInfo.h"

#include <QApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

namespace {

// The freedesktop notification service.
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");

// Whether the user looks at `window`: it is the active window, or a message box or dialog of it is.
bool LookedAt(const QWidget& window) {
    for (const QWidget* active = QApplication::activeWindow(); active != nullptr;
         active = active->parentWidget())
        if (active == &window)
            return true;
    return false;
}

QDBusMessage Call(const QString& method) {
    return QDBusMessage::createMethodCall(Service, Path, Interface, method);
}

// Shows the notice, worded for a service with `capabilities`. Its number, which the reply would
// carry, is of no use here.
void Notify(const QDBusConnection& bus, const QStringList& capabilities, const QString& body) {
    // A service that reads markup in a body would take "&" or "<" in a file's name for markup.
    const bool markup = capabilities.contains(QStringLiteral("body-markup"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), AppDesktopId}};
    QDBusMessage notify = Call(QStringLiteral("Notify"));
    notify << AppTitle << 0u << QStringLiteral("pellacorn") << AppTitle
           << (markup ? body.toHtmlEscaped() : body) << QStringList() << hints << -1;
    bus.send(notify);
}

} // namespace

DesktopNotice::DesktopNotice(const QWidget& window, const QDBusConnection& bus)
    : window(window)
    , bus(bus) {}

void DesktopNotice::Send(const QString& body) const {
    // A connection that never reached a bus would never answer, and its watcher never end.
    if (LookedAt(window) || !bus.isConnected())
        return;
    auto* watcher =
        new QDBusPendingCallWatcher(bus.asyncCall(Call(QStringLiteral("GetCapabilities"))));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [bus = bus, body](QDBusPendingCallWatcher* answer) {
                         answer->deleteLater();
                         const QDBusPendingReply<QStringList> capabilities = *answer;
                         if (!capabilities.isError())
                             Notify(bus, capabilities.value(), body);
                     });
}
