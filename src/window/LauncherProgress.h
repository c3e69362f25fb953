#pragma once

#include <QDBusConnection>
#include <QHash>
#include <optional>

// The progress of the window's running jobs on Pellacorn's launcher in the desktop's taskbar or
// dock, which Plasma, Dash to Dock and Ubuntu's dock read from the launcher-entry signal. Several
// jobs at once show their mean; once none runs, the launcher shows no progress. A signal needs no
// listener: without a dock, or without a session bus, it costs nothing.
class LauncherProgress {
public:
    explicit LauncherProgress(const QDBusConnection& bus = QDBusConnection::sessionBus());

    // `job`, any address that stands for one job such as its view, has come to `percent` (0 to
    // 100); it counts as running until Finish.
    void Show(const void* job, int percent);
    // `job` has ended; with no job left running, the launcher's progress is cleared.
    void Finish(const void* job);

private:
    void Publish();

    QDBusConnection bus;
    QHash<const void*, int> running;
    // The figure on the launcher, none while it shows no progress: an unchanged figure is not
    // sent again.
    std::optional<double> shown;
};
