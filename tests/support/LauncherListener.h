#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// What a dock hears of Pellacorn's launcher entry: each update as "progress" with the figure, or
// "cleared", and the launchers they were for.
class LauncherListener : public QObject {
    Q_OBJECT

public:
    QStringList heard;
    QSet<QString> launchers;

public slots:
    void Update(const QString& launcher, const QVariantMap& properties) {
        launchers.insert(launcher);
        heard << (properties.value(QStringLiteral("progress-visible")).toBool()
                      ? QStringLiteral("progress ") +
                            QString::number(properties.value(QStringLiteral("progress")).toDouble())
                      : QStringLiteral("cleared"));
    }
};
