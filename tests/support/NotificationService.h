#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The desktop's notification service as a stand-in on the test's own bus: it answers with the
// capabilities the test gives it and keeps every notice it is asked to show.
class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notice {
        QString appName;
        uint replacesId;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout;
    };
    QStringList capabilities;
    QList<Notice> notices;

    QStringList Bodies() const {
        QStringList bodies;
        for (const Notice& notice : notices)
            bodies << notice.body;
        return bodies;
    }

public slots:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expireTimeout) {
        notices.append(
            {appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout});
        return notices.size();
    }
};
