#include "window/LauncherProgress.h"

#include "base/AppInfo.h"

#include <QDBusMessage>
#include <QVariantMap>
#include <numeric>

namespace {

const QString Interface = QStringLiteral("com.canonical.Unity.LauncherEntry");

} // namespace

LauncherProgress::LauncherProgress(const QDBusConnection& bus)
    : bus(bus) {}

void LauncherProgress::Show(const void* job, int percent) {
    running.insert(job, percent);
    Publish();
}

void LauncherProgress::Finish(const void* job) {
    running.remove(job);
    Publish();
}

void LauncherProgress::Publish() {
    std::optional<double> progress;
    if (!running.isEmpty())
        progress = std::accumulate(running.cbegin(), running.cend(), 0.0) / running.size() / 100;
    if (progress == shown)
        return;
    shown = progress;
    // Docks take the signal from any path; this one names the program whose launcher it updates.
    const QString path = QLatin1Char('/') + QString(AppDesktopId).replace(u'.', u'/');
    QDBusMessage update = QDBusMessage::createSignal(path, Interface, QStringLiteral("Update"));
    // The launcher is known by the desktop entry that started it.
    update << QStringLiteral("application://%1.desktop").arg(AppDesktopId)
           << QVariantMap{{QStringLiteral("progress"), progress.value_or(0.0)},
                          {QStringLiteral("progress-visible"), progress.has_value()}};
    bus.send(update);
}
