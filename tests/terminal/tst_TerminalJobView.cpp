#include "terminal/TerminalJobView.h"

#include <QtTest>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <pty.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

using Time = std::chrono::steady_clock::time_point;

// What a view drew on a pseudo-terminal of `columns` (0: the system's default width) while
// `report` fed it, with a clock that `report` moves; nothing when no terminal could be opened.
std::optional<QByteArray>
DrawnOnATerminal(unsigned short columns,
                 const std::function<void(TerminalJobView&, Time&)>& report) {
    int controller = -1;
    int terminal = -1;
    winsize size{};
    size.ws_col = columns;
    size.ws_row = 10;
    if (::openpty(&controller, &terminal, nullptr, nullptr, columns != 0 ? &size : nullptr) != 0)
        return std::nullopt;
    ::fcntl(controller, F_SETFL, O_NONBLOCK);
    std::FILE* errors = ::fdopen(terminal, "w");
    if (errors == nullptr) {
        ::close(terminal);
        ::close(controller);
        return std::nullopt;
    }
    Time now{};
    {
        TerminalJobView view(errors, "file", false, [&] { return now; });
        report(view, now);
    }
    std::fclose(errors);
    QByteArray shown;
    char buffer[65536];
    for (ssize_t got; (got = ::read(controller, buffer, sizeof buffer)) > 0;)
        shown.append(buffer, got);
    ::close(controller);
    return shown;
}

} // namespace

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
        const auto shown = DrawnOnATerminal(0, [&](TerminalJobView& view, Time& now) {
            for (int i = 1; i <= reports; ++i) {
                view.ShowBytes({0, i * 1000LL, reports * 1000LL + 1});
                now += std::chrono::milliseconds(stepMs);
            }
        });
        QVERIFY(shown);
        QCOMPARE(shown->count("\r"), drawn);
        QVERIFY2(shown->startsWith("\r  0%  1000 B of "), shown->constData());
    }

    // A line wider than the terminal would wrap, and each redraw would leave its first row
    // behind: every line is cut to one column less than the width.
    void lineFitsTheTerminal() {
        const auto shown = DrawnOnATerminal(30, [](TerminalJobView& view, Time& now) {
            for (int i = 1; i <= 3; ++i) {
                now += 1s;
                view.ShowBytes({i * 10, i * 300'000'000LL, 3'000'000'000LL});
            }
        });
        QVERIFY(shown);
        const QByteArrayList lines = shown->split('\r').mid(1);
        QCOMPARE(lines.size(), 3);
        for (const QByteArray& line : lines) {
            QVERIFY2(line.endsWith("\033[K"), line.constData());
            QCOMPARE(line.size() - 3, 29);
        }
        QVERIFY(lines[0].startsWith(" 10%  286.1 MiB of 2.8 GiB"));
    }
};

QTEST_GUILESS_MAIN(TestTerminalJobView)
#include "tst_TerminalJobView.moc"
