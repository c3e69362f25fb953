#include "lang/LangKeys.h"
#include "support/LauncherListener.h"
#include "support/NotificationService.h"
#include "support/PrivateBus.h"
#include "support/TestFiles.h"
#include "support/WindowFixture.h"
#include "window/TfrmMain.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMessageBox>
#include <QtTest>

// The window's jobs as the desktop shows them beside the window, on a session bus of the test's
// own: a notice of each ending for a user who looks at another window, in the window's words, and
// the running jobs' progress on the launcher.
class TestDesktopSignals : public QObject, WindowFixture {
    Q_OBJECT

    PrivateBus bus;
    NotificationService service;
    LauncherListener listener;
    QWidget otherWindow;
    QTemporaryDir dir;

    static bool Activate(QWidget& widget) {
        widget.activateWindow();
        return QTest::qWaitForWindowActive(&widget);
    }
    // Splits `name` in the test folder into pieces of one KB beside it, and waits for the end.
    bool SplitToTheEnd(const QString& name) {
        frm->txtSourceFile->setText(dir.filePath(name));
        frm->txtSplitDestination->setText(dir.path() + "/");
        frm->txtSize->setText("1");
        frm->cmbSizeFormat->setCurrentText("KBs");
        QTest::mouseClick(frm->cmdSplit, Qt::LeftButton);
        return QTest::qWaitFor([this] { return !frm->SplitRunning; }, 60000);
    }
    bool JoinToTheEnd(const QString& piece) {
        frm->txtJoinPath->setText(dir.filePath(piece));
        frm->txtJoinDestination->setText(dir.filePath("joined") + "/");
        QTest::mouseClick(frm->cmdJoin, Qt::LeftButton);
        return QTest::qWaitFor([this] { return !frm->JoinRunning; }, 60000);
    }

private slots:
    void initTestCase() {
        QVERIFY2(!bus.Address().isEmpty(), "dbus-daemon does not start");
        // The window reaches the desktop through the session bus, which is here the test's own.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().toUtf8());
        QDBusConnection desktop =
            QDBusConnection::connectToBus(bus.Address(), QStringLiteral("desktop"));
        QVERIFY(desktop.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                                       QDBusConnection::ExportAllSlots));
        QVERIFY(desktop.registerService(QStringLiteral("org.freedesktop.Notifications")));
        service.capabilities = {QStringLiteral("body")};
        // As the docks listen: to every sender, on every path.
        QVERIFY(desktop.connect(
            QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
            QStringLiteral("Update"), &listener, SLOT(Update(QString, QVariantMap))));
        QVERIFY(desktop.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus")));

        TestFiles::Write(dir.filePath("ten.bin"), "0123456789");
        TestFiles::Write(dir.filePath("four.bin"), TestFiles::Pattern(4 * 1024));
        TestFiles::Write(dir.filePath("gap.bin.001"), "first");
        TestFiles::Write(dir.filePath("gap.bin.003"), "third");
        QVERIFY(QDir().mkpath(dir.filePath("joined")));
        otherWindow.setWindowTitle(QStringLiteral("Another program"));
        otherWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&otherWindow));
    }
    void init() {
        QVERIFY(Open());
        service.notices.clear();
        listener.heard.clear();
    }
    void cleanup() { QVERIFY(Close()); }

    void anEndingWhileAnotherWindowIsActiveIsNoticed_data() {
        QTest::addColumn<QString>("job");
        QTest::newRow("a split") << "split";
        // The box takes the focus: the notice has gone by then.
        QTest::newRow("a split whose box is on the screen") << "split, a real box";
        QTest::newRow("a join that fails") << "join";
        QTest::newRow("a checksum") << "checksum";
    }
    void anEndingWhileAnotherWindowIsActiveIsNoticed() {
        QFETCH(QString, job);
        QVERIFY(Activate(otherWindow));
        QTimer closer;
        if (job == "split, a real box") {
            MessageBox::SetAnswerer({});
            // As a desktop does: the box takes the focus, and gives it back to the window.
            connect(&closer, &QTimer::timeout, this, [this] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (box == nullptr)
                    return;
                if (!box->isActiveWindow()) {
                    box->activateWindow();
                    return;
                }
                boxes << box->text();
                box->accept();
                QApplication::setActiveWindow(frm.get());
            });
            closer.start(10);
        }

        if (job.startsWith("split"))
            QVERIFY(SplitToTheEnd("four.bin"));
        if (job == "join")
            QVERIFY(JoinToTheEnd("gap.bin.001"));
        if (job == "checksum")
            frm->CalculateFileChecksum(QFile::encodeName(dir.filePath("ten.bin")));

        QTRY_COMPARE(service.notices.size(), 1);
        // The words of the window's box, or of the checksum's field and its label.
        const QString shown = job == "checksum"
                                  ? QStringLiteral("ten.bin\n%1 %2")
                                        .arg(LangKey::Md5Label.builtIn, frm->txtMD5->text())
                                  : boxes.value(0);
        QCOMPARE(boxes.size(), job == "checksum" ? 0 : 1);
        QVERIFY(shown.contains(job.startsWith("split") ? LangKey::MSG_SPLIT_SUCCESS.builtIn
                               : job == "join"         ? "gap.bin.002: "
                                                       : "781E5E245D69B566979B86E28D23F2C7"));
        QCOMPARE(service.notices.first().body, shown);
    }

    void nothingWhilePellacornIsActive() {
        QVERIFY(Activate(*frm));
        QVERIFY(SplitToTheEnd("four.bin"));
        frm->CalculateFileChecksum(QFile::encodeName(dir.filePath("ten.bin")));
        // The checksum ends on its own time; it must end while Pellacorn is still active.
        QTRY_VERIFY(frm->Button1->isEnabled());

        // One program's messages reach the bus in order: by the time the later notice is shown,
        // the earlier ones would have been.
        QVERIFY(Activate(otherWindow));
        QVERIFY(JoinToTheEnd("gap.bin.001"));
        QTRY_VERIFY(!service.notices.isEmpty());
        QCOMPARE(service.Bodies(), QStringList{boxes.last()});
    }

    void theLauncherShowsTheRunningJobs_data() {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("a split to its end") << false;
        QTest::newRow("a cancelled split") << true;
    }
    void theLauncherShowsTheRunningJobs() {
        QFETCH(bool, cancelled);
        if (cancelled) {
            // Enough pieces for the cancel to come first.
            TestFiles::WriteSparse(dir.filePath("long.bin"), 64 << 20, {0}, "head");
            frm->txtSourceFile->setText(dir.filePath("long.bin"));
            frm->txtSplitDestination->setText(dir.path() + "/");
            frm->txtSize->setText("1");
            frm->cmbSizeFormat->setCurrentText("KBs");
            QTest::mouseClick(frm->cmdSplit, Qt::LeftButton);
            QTRY_VERIFY(listener.heard.size() >= 2);
            QTest::mouseClick(frm->cmdSplit, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!frm->SplitRunning, 60000);
        } else {
            QVERIFY(SplitToTheEnd("four.bin"));
        }

        // Each figure as it rose, and no progress once the job has ended, however it ended.
        QTRY_COMPARE(listener.heard.value(listener.heard.size() - 1), QStringLiteral("cleared"));
        const QStringList heard = listener.heard.first(listener.heard.size() - 1);
        QList<double> figures;
        for (const QString& update : heard) {
            QVERIFY2(update.startsWith("progress "), qPrintable(update));
            figures << update.mid(9).toDouble();
        }
        QCOMPARE(figures.value(0), 0.0);
        if (!cancelled) {
            QVERIFY2(std::is_sorted(figures.cbegin(), figures.cend()),
                     qPrintable(heard.join(", ")));
            for (double piece : {0.25, 0.5, 0.75, 1.0})
                QVERIFY2(figures.contains(piece), qPrintable(heard.join(", ")));
        }
        QCOMPARE(listener.launchers,
                 QSet<QString>{QStringLiteral("application://org.example.Pellacorn.desktop")});
    }
};

QTEST_MAIN(TestDesktopSignals)
#include "tst_DesktopSignals.moc"
