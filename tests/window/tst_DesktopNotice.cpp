/*
 * Runs both ends of a desktop notice in one process: DesktopNotice sends on the connection named
 * "program", and a notification service on the connection named "service" records what arrives
 * over a private bus. Which window is active decides whether a notice is due. The bus and the two
 * windows serve all the tests, while the service is put on the bus by each test at the point it
 * needs it and taken off by cleanup. Calls reach the service through the event loop, so the tests
 * wait for a notice before they read it.
 */
#include "base/AppInfo.h"
#include "support/NotificationService.h"
#include "support/PrivateBus.h"
#include "window/DesktopNotice.h"

#include <QDBusConnection>
#include <QMessageBox>
#include <QWidget>
#include <QtTest>

// A notice of the window's jobs reaches the desktop while the user looks at another window, and
// never while Pellacorn has their eyes.
class TestDesktopNotice : public QObject {
    Q_OBJECT

    PrivateBus bus;
    NotificationService service;
    QWidget window;
    QWidget otherWindow;

    // Looks up a connection that initTestCase opened under this name; it opens none itself.
    static QDBusConnection Connection(const QString& name) { return QDBusConnection(name); }
    // Puts the service on the bus, as a desktop with notifications has it.
    bool StartService() {
        QDBusConnection connection = Connection(QStringLiteral("service"));
        // The object comes before the name: once the name is on the bus a call may arrive, and it
        // must find the object there. If the object cannot be registered, the name is not claimed.
        return connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                         QDBusConnection::ExportAllSlots) &&
               connection.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    // activateWindow only asks the window system for the focus, so the result depends on waiting
    // until the window really has it.
    static bool Activate(QWidget& widget) {
        widget.activateWindow();
        return QTest::qWaitForWindowActive(&widget);
    }

private slots:
    void initTestCase() {
        QVERIFY2(!bus.Address().isEmpty(), "dbus-daemon does not start");
        // Two separate connections make the messages cross the bus as they would between two
        // programs.
        QDBusConnection::connectToBus(bus.Address(), QStringLiteral("service"));
        QDBusConnection::connectToBus(bus.Address(), QStringLiteral("program"));
        QVERIFY(Connection(QStringLiteral("service")).isConnected());
        QVERIFY(Connection(QStringLiteral("program")).isConnected());
        window.setWindowTitle(AppTitle);
        otherWindow.setWindowTitle(QStringLiteral("Another program"));
        window.show();
        otherWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(QTest::qWaitForWindowExposed(&otherWindow));
    }
    void init() {
        // Some rows change the capabilities and every notice is kept, so both are reset, or the
        // counts and the escaping would depend on the order of the tests.
        service.capabilities = {QStringLiteral("body")};
        service.notices.clear();
    }
    void cleanup() {
        // Takes the service off again, so that noServiceCostsNothing starts on a bus without one,
        // whatever ran before it.
        QDBusConnection connection = Connection(QStringLiteral("service"));
        connection.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        connection.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    }

    void showsTheOutcomeWhileAnotherWindowIsActive_data() {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a service of plain text")
            << QStringList{"body"} << "File split successfully."
            << "File split successfully.";
        QTest::newRow("a name with markup's characters, for a service of plain text")
            << QStringList{"body"} << "Tom & Jerry <1>.mkv"
            << "Tom & Jerry <1>.mkv";
        // Only a service that announces body-markup gets escaped text: & becomes &amp; and <1>
        // becomes &lt;1&gt;. A service of plain text would show those escapes literally.
        QTest::newRow("a name with markup's characters, for a service that reads markup")
            << QStringList{"body", "body-markup"} << "Tom & Jerry <1>.mkv"
            << "Tom &amp; Jerry &lt;1&gt;.mkv";
        // The line break has to arrive as it is, even where markup is read.
        QTest::newRow("a failure's two lines")
            << QStringList{"body", "body-markup"}
            << "An error occured in the joining operation.\n/data/x.002: missing"
            << "An error occured in the joining operation.\n/data/x.002: missing";
    }
    void showsTheOutcomeWhileAnotherWindowIsActive() {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, body);
        QFETCH(QString, shown);
        service.capabilities = capabilities;
        QVERIFY(StartService());
        QVERIFY(Activate(otherWindow));

        // The DesktopNotice is a temporary, gone at the end of this statement; the notice has to
        // arrive without it.
        DesktopNotice(window, Connection(QStringLiteral("program"))).Send(body);

        QTRY_COMPARE(service.notices.size(), 1);
        const NotificationService::Notice& notice = service.notices.first();
        QCOMPARE(notice.summary, AppTitle);
        QCOMPARE(notice.body, shown);
        QCOMPARE(notice.appName, AppTitle);
        QCOMPARE(notice.appIcon, QStringLiteral("pellacorn"));
        // The desktop finds the program's name and icon by its entry, and keeps the notice as
        // long as it keeps notices.
        QCOMPARE(notice.hints.value(QStringLiteral("desktop-entry")).toString(),
                 QStringLiteral("org.example.Pellacorn"));
        // An id of 0 replaces no earlier notice, so the outcome of one job does not overwrite that
        // of another.
        QCOMPARE(notice.replacesId, 0u);
        QCOMPARE(notice.actions, QStringList());
        QCOMPARE(notice.expireTimeout, -1);
    }

    void nothingWhilePellacornIsActive_data() {
        QTest::addColumn<bool>("dialogOpen");
        QTest::newRow("its window") << false;
        QTest::newRow("a message box of its window") << true;
    }
    void nothingWhilePellacornIsActive() {
        QFETCH(bool, dialogOpen);
        QVERIFY(StartService());
        // The box is a window of its own, with the focus while the main window has lost it.
        // Comparing the active window with the main window alone would send a notice here.
        QMessageBox box(QMessageBox::Information, AppTitle, QStringLiteral("Files joined."),
                        QMessageBox::Ok, &window);
        if (dialogOpen) {
            box.show();
            QVERIFY(Activate(box));
        } else {
            QVERIFY(Activate(window));
        }
        const DesktopNotice notice(window, Connection(QStringLiteral("program")));
        notice.Send(QStringLiteral("while the user looks"));
        // Closed before the other window is activated, so that Pellacorn has no dialog left open
        // when the second notice is sent.
        box.close();

        // The bus keeps one program's messages in order: by the time the later notice is shown,
        // an earlier one would have been.
        QVERIFY(Activate(otherWindow));
        notice.Send(QStringLiteral("while the user looks elsewhere"));
        QTRY_VERIFY(!service.notices.isEmpty());
        // The whole list is compared, so a notice from the first Send would show up as an extra
        // entry.
        QCOMPARE(service.Bodies(), QStringList{"while the user looks elsewhere"});
    }

    void noServiceCostsNothing() {
        // The pattern matches any message that is not empty, so a single warning about the absent
        // service or bus fails the test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        QVERIFY(Activate(otherWindow));
        const DesktopNotice notice(window, Connection(QStringLiteral("program")));
        notice.Send(QStringLiteral("to nobody"));
        // Nor without a bus at all.
        const QDBusConnection none = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none"));
        // Makes sure that the next Send really meets a dead connection.
        QVERIFY(!none.isConnected());
        DesktopNotice(window, none).Send(QStringLiteral("to no bus"));

        // A service that comes later shows what it is sent from then on, and nothing before.
        QVERIFY(StartService());
        // The same object that had nobody to send to is used again: an earlier failure must
        // neither silence it for good nor leave "to nobody" waiting for delivery.
        notice.Send(QStringLiteral("to the service"));
        QTRY_VERIFY(!service.notices.isEmpty());
        QCOMPARE(service.Bodies(), QStringList{"to the service"});
    }
};

// The test needs a full QApplication, since window activation is what it turns on.
QTEST_MAIN(TestDesktopNotice)
#include "tst_DesktopNotice.moc"
