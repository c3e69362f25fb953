#include "support/LauncherListener.h"
#include "support/PrivateBus.h"
#include "window/LauncherProgress.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QtTest>

// The launcher shows the running jobs' progress as it rises, and none once they have ended.
class TestLauncherProgress : public QObject {
    Q_OBJECT

    PrivateBus bus;
    LauncherListener listener;

private slots:
    void initTestCase() {
        QVERIFY2(!bus.Address().isEmpty(), "dbus-daemon does not start");
        QDBusConnection dock = QDBusConnection::connectToBus(bus.Address(), QStringLiteral("dock"));
        QVERIFY(
            QDBusConnection::connectToBus(bus.Address(), QStringLiteral("program")).isConnected());
        // As the docks listen: to every sender, on every path.
        QVERIFY(
            dock.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                         QStringLiteral("Update"), &listener, SLOT(Update(QString, QVariantMap))));
        // The bus has taken the listening in once it answers a later call of the dock's.
        QVERIFY(dock.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus")));
    }
    void init() {
        listener.heard.clear();
        listener.launchers.clear();
    }

    void showsTheRunningJobs_data() {
        QTest::addColumn<QStringList>("steps"); // "a 40": job a at 40 %; "end a": job a ends
        QTest::addColumn<QStringList>("heard");
        QTest::newRow("one job from start to end")
            << QStringList{"a 0", "a 40", "a 100", "end a"}
            << QStringList{"progress 0", "progress 0.4", "progress 1", "cleared"};
        QTest::newRow("a figure that did not change")
            << QStringList{"a 10", "a 10", "a 20", "end a"}
            << QStringList{"progress 0.1", "progress 0.2", "cleared"};
        QTest::newRow("two jobs side by side")
            << QStringList{"a 20", "b 60", "a 40", "end a", "end b"}
            << QStringList{"progress 0.2", "progress 0.4", "progress 0.5", "progress 0.6",
                           "cleared"};
        QTest::newRow("a job that ends before it shows progress")
            << QStringList{"end a", "a 50", "end a"} << QStringList{"progress 0.5", "cleared"};
    }
    void showsTheRunningJobs() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, heard);
        LauncherProgress launcher(QDBusConnection(QStringLiteral("program")));
        const int jobs[2] = {};
        for (const QString& step : steps) {
            const QStringList words = step.split(QLatin1Char(' '));
            if (words.first() == QLatin1String("end"))
                launcher.Finish(&jobs[words.last() == QLatin1String("b")]);
            else
                launcher.Show(&jobs[words.first() == QLatin1String("b")], words.last().toInt());
        }
        // One program's signals reach the dock in order: the last one heard ends the list.
        QTRY_COMPARE(listener.heard.size(), heard.size());
        QCOMPARE(listener.heard, heard);
        QCOMPARE(listener.launchers,
                 QSet<QString>{QStringLiteral("application://org.example.Pellacorn.desktop")});
    }

    void noBusCostsNothing() {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        const QDBusConnection none = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none"));
        QVERIFY(!none.isConnected());
        LauncherProgress launcher(none);
        const int job = 0;
        launcher.Show(&job, 50);
        launcher.Finish(&job);
    }
};

QTEST_GUILESS_MAIN(TestLauncherProgress)
#include "tst_LauncherProgress.moc"
