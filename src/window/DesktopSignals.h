#pragma once

#include "window/DesktopNotice.h"
#include "window/LauncherProgress.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QString>

class QWidget;

// What the desktop shows of the window's jobs outside the window: the running jobs' progress on
// Pellacorn's launcher, and a notice of each ending for a user who looks at another window, in
// the words that the window shows. Told by the jobs' views, on the window thread.
class DesktopSignals {
public:
    // For the jobs of `window`, which outlives this, over `bus`.
    explicit DesktopSignals(const QWidget& window,
                            const QDBusConnection& bus = QDBusConnection::sessionBus());

    // `job`, any address that stands for one job such as its view, has come to `percent`.
    void JobProgressed(const void* job, int percent);
    // `job` has ended, and the window is about to show `message` of it, or nothing when it is
    // empty: the desktop shows the same words unless the user looks at the window, and the
    // launcher counts the job no more.
    void JobEnded(const void* job, const QString& message);
    // The checksum of `file` has ended with `digest` in the window's field: the desktop shows the
    // file's name and the field's label and digest, unless the user looks at the window. A run
    // that found none shows nothing, as the window shows nothing.
    void ChecksumEnded(const QByteArray& file, const QString& digest);

private:
    DesktopNotice notice;
    LauncherProgress launcher;
};
