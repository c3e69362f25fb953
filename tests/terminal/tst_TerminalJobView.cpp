#include "terminal/TerminalJobView.h"

#include <QtTest>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

using namespace std::chrono_literals;

// The progress line on a real terminal (a pseudo-terminal here), against a clock the test moves.
class TestTerminalJobView : public QObject {
    Q_OBJECT

private slots:
    // However often the workers report, the line is drawn at most ten times a second, and at
    // once when reports come at longer intervals.
    void redrawsAtMostTenTimesASecond_data() {
        QTest::addColumn<int>("stepMs");
        QTest::addColumn<int>("reports");
        QTest::addColumn<int>("drawn");
        QTest::newRow("a report each millisecond for a second") << 1 << 1000 << 10;
        QTest::newRow("every 30 ms for 1.2 s") << 30 << 40 << 10;
        QTest::newRow("every 100 ms") << 100 << 5 << 5;
        QTest::newRow("every 400 ms") << 400 << 4 << 4;
    }
    void redrawsAtMostTenTimesASecond() {
        QFETCH(int, stepMs);
        QFETCH(int, reports);
        QFETCH(int, drawn);
        int controller = -1;
        int terminal = -1;
        QVERIFY(::openpty(&controller, &terminal, nullptr, nullptr, nullptr) == 0);
        ::fcntl(controller, F_SETFL, O_NONBLOCK);
        std::FILE* errors = ::fdopen(terminal, "w");
        QVERIFY(errors != nullptr);

        std::chrono::steady_clock::time_point now{};
        {
            TerminalJobView view(errors, "file", false, [&] { return now; });
            for (int i = 1; i <= reports; ++i) {
                view.ShowBytes({0, i * 1000LL, reports * 1000LL + 1});
                now += std::chrono::milliseconds(stepMs);
            }
        }
        std::fclose(errors);

        QByteArray shown;
        char buffer[65536];
        for (ssize_t got; (got = ::read(controller, buffer, sizeof buffer)) > 0;)
            shown.append(buffer, got);
        ::close(controller);
        QCOMPARE(shown.count("\r"), drawn);
        QVERIFY2(shown.startsWith("\r  0%  1000 B of "), shown.constData());
    }
};

QTEST_GUILESS_MAIN(TestTerminalJobView)
#include "tst_TerminalJobView.moc"
