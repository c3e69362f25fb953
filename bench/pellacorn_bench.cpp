// One measurement per invocation, printed as "name value" lines; bench/run.sh repeats them beside
// the standard tools and prints the table.

#include "checksum/ComputeFileMD5.h"
#include "jobs/JoinWorker.h"
#include "jobs/PieceNames.h"
#include "jobs/SplitWorker.h"
#include "window/MessageBox.h"
#include "window/PellacornApplication.h"
#include "window/TfrmMain.h"
#include "window/WindowJobView.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <openssl/evp.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "pellacorn_bench: %s\n", what.c_str());
    std::exit(1);
}

[[noreturn]] void FailOnErrno(const std::string& what, const QString& path) {
    Fail(what + " " + path.toStdString() + ": " + std::strerror(errno));
}

void Print(const char* name, double value) {
    std::printf("%s %.6f\n", name, value);
}

// Workers are detached and never joined, as in the program: end without tearing Qt down.
[[noreturn]] void Finish() {
    std::fflush(nullptr);
    std::_Exit(0);
}

double CpuSeconds(const rusage& usage) {
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

rusage UsageOf(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage;
}

long CurrentRssKiB() {
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%*s %ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return pages * (sysconf(_SC_PAGESIZE) / 1024);
}

// CPU seconds that the whole machine has spent busy since boot, all processes together.
double MachineBusySeconds() {
    unsigned long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0,
                       steal = 0;
    if (FILE* stat = std::fopen("/proc/stat", "r")) {
        if (std::fscanf(stat, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &user, &nice, &system,
                        &idle, &iowait, &irq, &softirq, &steal) != 8)
            user = nice = system = irq = softirq = steal = 0;
        std::fclose(stat);
    }
    return double(user + nice + system + irq + softirq + steal) / double(sysconf(_SC_CLK_TCK));
}

// Wall time, the CPU time of the measured work, and how many cores everything else kept busy
// meanwhile: the last tells a slow figure caused by a busy machine from one caused by us.
class Stopwatch {
public:
    explicit Stopwatch(int who)
        : who(who)
        , start(Clock::now())
        , startCpu(CpuSeconds(UsageOf(who)))
        , startBusy(MachineBusySeconds()) {}

    void Report() const {
        const double wall = SecondsSince(start);
        const double cpu = CpuSeconds(UsageOf(who)) - startCpu;
        Print("seconds", wall);
        Print("cpu_seconds", cpu);
        Print("other_cores", std::max(0.0, (MachineBusySeconds() - startBusy - cpu) / wall));
    }

private:
    int who;
    Clock::time_point start;
    double startCpu;
    double startBusy;
};

int OpenFile(const QString& path, int flags) {
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0666);
    if (fd < 0 && errno != ENOENT)
        FailOnErrno("cannot open", path);
    return fd;
}

qint64 FileSize(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        Fail(std::string("fstat: ") + std::strerror(errno));
    return info.st_size;
}

// The floor: one 4096-byte pread and one pwrite per block, the block size our workers use.
void CopyRange(int from, qint64 fromOffset, int to, qint64 toOffset, qint64 count) {
    std::array<char, 4096> buffer;
    for (qint64 copied = 0; copied < count;) {
        const auto want = size_t(std::min<qint64>(buffer.size(), count - copied));
        const ssize_t got = ::pread(from, buffer.data(), want, fromOffset + copied);
        if (got <= 0)
            Fail("short read in the floor copy");
        if (::pwrite(to, buffer.data(), size_t(got), toOffset + copied) != got)
            Fail("short write in the floor copy");
        copied += got;
    }
}

void FloorSplit(const QString& source, const QString& destFolder, qint64 chunk) {
    const int from = OpenFile(source, O_RDONLY);
    if (from < 0)
        FailOnErrno("cannot open", source);
    const qint64 size = FileSize(from);
    for (qint64 n = 1, done = 0; done < size; ++n) {
        const QString name = QFile::decodeName(
            PieceFileName(QFile::encodeName(destFolder), QFile::encodeName(source), n));
        const int piece = OpenFile(name, O_WRONLY | O_CREAT | O_TRUNC);
        if (piece < 0)
            FailOnErrno("cannot create", name);
        const qint64 length = std::min(chunk, size - done);
        CopyRange(from, done, piece, 0, length);
        ::close(piece);
        done += length;
    }
    ::close(from);
}

void FloorJoin(const QString& firstPiece, const QString& destFolder) {
    const QString target = QFile::decodeName(
        JoinedFileName(QFile::encodeName(destFolder), QFile::encodeName(firstPiece)));
    const int to = OpenFile(target, O_WRONLY | O_CREAT | O_TRUNC);
    if (to < 0)
        FailOnErrno("cannot create", target);
    const QString prefix = QFile::decodeName(PiecePrefix(QFile::encodeName(firstPiece)));
    qint64 done = 0;
    for (qint64 k = 1;; ++k) {
        const int piece = OpenFile(prefix + QString::number(k), O_RDONLY);
        if (piece < 0)
            break;
        const qint64 size = FileSize(piece);
        CopyRange(piece, 0, to, done, size);
        done += size;
        ::close(piece);
    }
    ::close(to);
}

// Random-looking bytes (splitmix64), so that no layer can compress or skip them.
void Generate(const QString& path, qint64 bytes) {
    const int to = OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC);
    if (to < 0)
        FailOnErrno("cannot create", path);
    std::vector<quint64> block(1 << 17);
    quint64 state = 0x9E3779B97F4A7C15ull;
    for (qint64 written = 0; written < bytes;) {
        for (quint64& word : block) {
            quint64 z = (state += 0x9E3779B97F4A7C15ull);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            word = z ^ (z >> 31);
        }
        const auto length = size_t(std::min<qint64>(qint64(block.size() * 8), bytes - written));
        if (::write(to, block.data(), length) != ssize_t(length))
            FailOnErrno("cannot write", path);
        written += qint64(length);
    }
    ::close(to);
}

// Runs a standard tool to its end, its output optionally sent to a file, and reports its wall and
// CPU time. Not its peak memory: a spawned child's ru_maxrss starts from its parent's.
int RunTool(const std::vector<char*>& command, const char* outputFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outputFile != nullptr)
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile,
                                         O_WRONLY | O_CREAT | O_TRUNC, 0666);
    std::vector<char*> argv = command;
    argv.push_back(nullptr);
    const Stopwatch watch(RUSAGE_CHILDREN);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        Fail(std::string("cannot run ") + argv[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Fail(std::string(argv[0]) + " failed");
    watch.Report();
    return 0;
}

// Passes every effect on to the window's own view. The outcome is a worker's last effect but for
// a cancel's reset: it also ends the waiting event loop, so that waiting for the end costs the
// window thread nothing.
class EndSignallingView : public JobView {
public:
    EndSignallingView(JobView& window, QEventLoop& waiting)
        : window(window)
        , waiting(waiting) {}

    void ShowProgress(const JobProgress& progress) override { window.ShowProgress(progress); }
    void ShowOutcome(const JobOutcome& outcome) override {
        window.ShowOutcome(outcome);
        QMetaObject::invokeMethod(&waiting, &QEventLoop::quit, Qt::QueuedConnection);
    }

private:
    JobView& window;
    QEventLoop& waiting;
};

// The program's window on the current platform, its message boxes answered without showing.
class BenchWindow {
public:
    BenchWindow(int& argc, char** argv)
        : app(argc, argv) {
        MessageBox::SetAnswerer([this](MessageBox::Kind kind, const QString& text) {
            (kind == MessageBox::Kind::Information ? infos : problems) << text;
        });
        frm.show();
    }

    // Runs one worker, started by `start` with a view that passes every effect on to
    // `windowView`, and returns once the worker is done.
    void RunToEnd(JobView& windowView, const std::function<bool(JobView&)>& start,
                  const std::atomic<bool>& running) {
        QEventLoop loop;
        EndSignallingView view(windowView, loop);
        if (!start(view))
            Fail("the job did not start");
        loop.exec();
        // The worker clears its flag right after its last effect.
        while (running)
            std::this_thread::yield();
    }

    // Runs the window's event loop until `done` holds, checked every `period`.
    void RunUntil(const std::function<bool()>& done, std::chrono::milliseconds period) {
        QEventLoop loop;
        QTimer poll;
        poll.setTimerType(Qt::PreciseTimer);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (done())
                loop.quit();
        });
        poll.start(period);
        loop.exec();
    }

    // Every job must have ended in its success box.
    void RequireSuccesses(qsizetype count) const {
        if (!problems.isEmpty())
            Fail("a job reported: " + problems.join(" | ").toStdString());
        if (infos.size() != count)
            Fail("expected " + std::to_string(count) + " success boxes, got " +
                 std::to_string(infos.size()));
    }

    PellacornApplication app;
    TfrmMain frm;
    QStringList infos;
    QStringList problems;
};

int RunSplit(int argc, char** argv, const QString& source, const QString& dest, qint64 chunk) {
    BenchWindow window(argc, argv);
    WindowJobView view(window.frm, *window.frm.SplitProgress, *window.frm.cmdSplit, SplitTexts,
                       window.frm.SplitJob);
    const long windowRss = CurrentRssKiB();
    window.frm.CancelSplit = false;
    const Stopwatch watch(RUSAGE_SELF);
    window.RunToEnd(
        view,
        [&](JobView& v) {
            return StartSplitWorker(
                TSplitJob{QFile::encodeName(source), QFile::encodeName(dest), chunk},
                window.frm.SplitJob, v);
        },
        window.frm.SplitRunning);
    watch.Report();
    window.RequireSuccesses(1);
    std::printf("window_rss_kib %ld\npeak_rss_kib %ld\n", windowRss,
                UsageOf(RUSAGE_SELF).ru_maxrss);
    Finish();
}

// `count` splits in a row in one window, each reported as seconds_<k>: a slowdown that builds up
// over a session shows in the later ones.
int RunSplitSeries(int argc, char** argv, const QString& source, const QString& dest, qint64 chunk,
                   int count) {
    BenchWindow window(argc, argv);
    WindowJobView view(window.frm, *window.frm.SplitProgress, *window.frm.cmdSplit, SplitTexts,
                       window.frm.SplitJob);
    for (int k = 1; k <= count; ++k) {
        // The previous split's pieces go first, outside the timing, as a user would clear them.
        for (qint64 n = 1; QFile::remove(QFile::decodeName(
                 PieceFileName(QFile::encodeName(dest), QFile::encodeName(source), n)));
             ++n) {
        }
        window.frm.CancelSplit = false;
        const auto start = Clock::now();
        window.RunToEnd(
            view,
            [&](JobView& v) {
                return StartSplitWorker(
                    TSplitJob{QFile::encodeName(source), QFile::encodeName(dest), chunk},
                    window.frm.SplitJob, v);
            },
            window.frm.SplitRunning);
        Print(("seconds_" + std::to_string(k)).c_str(), SecondsSince(start));
    }
    window.RequireSuccesses(count);
    Finish();
}

int RunJoin(int argc, char** argv, const QString& firstPiece, const QString& dest) {
    BenchWindow window(argc, argv);
    WindowJobView view(window.frm, *window.frm.JoinProgress, *window.frm.cmdJoin, JoinTexts,
                       window.frm.JoinJob);
    window.frm.CancelJoin = false;
    const Stopwatch watch(RUSAGE_SELF);
    window.RunToEnd(
        view,
        [&](JobView& v) {
            return StartJoinWorker(TJoinJob{QFile::encodeName(firstPiece), QFile::encodeName(dest)},
                                   window.frm.JoinJob, v);
        },
        window.frm.JoinRunning);
    watch.Report();
    window.RequireSuccesses(1);
    Finish();
}

int RunMd5(const QString& path) {
    const Stopwatch watch(RUSAGE_SELF);
    const std::atomic<bool> neverStopped{false};
    const QString digest = ComputeFileMD5(QFile::encodeName(path), neverStopped);
    watch.Report();
    if (digest.isEmpty())
        Fail("no digest for " + path.toStdString());
    std::printf("digest %s\n", digest.toLower().toLatin1().constData());
    Finish();
}

// The checksum as a click runs it: on a worker, its result coming back to the window as an event.
int RunWindowMd5(int argc, char** argv, const QString& path) {
    BenchWindow window(argc, argv);
    const Stopwatch watch(RUSAGE_SELF);
    window.frm.CalculateFileChecksum(QFile::encodeName(path));
    window.RunUntil([&] { return window.frm.Button1->isEnabled(); }, std::chrono::milliseconds(1));
    watch.Report();
    const QString digest = window.frm.txtMD5->text();
    if (digest.size() != 32)
        Fail("the window showed no digest for " + path.toStdString());
    std::printf("digest %s\n", digest.toLower().toLatin1().constData());
    Finish();
}

// The calling thread's CPU time and its time spent runnable but waiting for a CPU, in ms.
struct ThreadSchedule {
    double runMs = 0;
    double waitMs = 0;
};

ThreadSchedule ReadThreadSchedule() {
    unsigned long long runNs = 0, waitNs = 0;
    if (FILE* schedstat = std::fopen("/proc/thread-self/schedstat", "r")) {
        if (std::fscanf(schedstat, "%llu %llu", &runNs, &waitNs) != 2)
            runNs = waitNs = 0;
        std::fclose(schedstat);
    }
    return {double(runNs) / 1e6, double(waitNs) / 1e6};
}

// One firing of the probe: how late it came, and how the window thread spent the time since the
// previous firing (running, or waiting for a CPU).
struct Tick {
    double lateMs;
    ThreadSchedule since;
};

// The lateness of a 10 ms timer on the window thread, re-armed at each firing.
class LatenessProbe {
public:
    explicit LatenessProbe(std::function<void(const Tick&)> onTick)
        : onTick(std::move(onTick)) {
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const double late =
                std::chrono::duration<double, std::milli>(Clock::now() - due).count();
            const ThreadSchedule now = ReadThreadSchedule();
            this->onTick({late, {now.runMs - last.runMs, now.waitMs - last.waitMs}});
            last = now;
            Arm();
        });
        last = ReadThreadSchedule();
        Arm();
    }

private:
    void Arm() {
        due = Clock::now() + Period;
        timer.start(Period);
    }

    static constexpr auto Period = std::chrono::milliseconds(10);
    std::function<void(const Tick&)> onTick;
    QTimer timer;
    Clock::time_point due;
    ThreadSchedule last;
};

void PrintPercentiles(const std::string& name, std::vector<Tick> ticks) {
    std::printf("%s_samples %zu\n", name.c_str(), ticks.size());
    if (ticks.empty())
        return;
    std::sort(ticks.begin(), ticks.end(),
              [](const Tick& a, const Tick& b) { return a.lateMs < b.lateMs; });
    const auto rank = [&](double q) {
        return ticks[size_t(std::ceil(q * double(ticks.size()))) - 1].lateMs;
    };
    Print((name + "_p50_ms").c_str(), rank(0.50));
    Print((name + "_p99_ms").c_str(), rank(0.99));
    Print((name + "_max_ms").c_str(), ticks.back().lateMs);
    Print((name + "_max_wait_ms").c_str(), ticks.back().since.waitMs);
    Print((name + "_max_run_ms").c_str(), ticks.back().since.runMs);
}

// A split, a join and a window checksum started together, the window's timer watched meanwhile.
int RunResponsiveness(int argc, char** argv, const QStringList& paths) {
    const QString& splitSource = paths[0];
    const QString& splitDest = paths[1];
    const QString& joinPiece = paths[2];
    const QString& joinDest = paths[3];
    const QString& md5File = paths[4];

    BenchWindow window(argc, argv);
    TfrmMain& frm = window.frm;
    WindowJobView splitView(frm, *frm.SplitProgress, *frm.cmdSplit, SplitTexts, frm.SplitJob);
    WindowJobView joinView(frm, *frm.JoinProgress, *frm.cmdJoin, JoinTexts, frm.JoinJob);

    // The first half second, while the window settles after showing, is not sampled.
    enum class Phase { Settling, Idle, Jobs } phase = Phase::Settling;
    bool checksumRunning = false;
    bool checksumEnded = false;
    std::vector<Tick> idle, allThree, anyRunning;
    LatenessProbe probe([&](const Tick& tick) {
        if (phase == Phase::Idle)
            idle.push_back(tick);
        if (phase != Phase::Jobs)
            return;
        if (frm.SplitRunning && frm.JoinRunning && checksumRunning)
            allThree.push_back(tick);
        if (frm.SplitRunning || frm.JoinRunning || checksumRunning)
            anyRunning.push_back(tick);
    });
    const auto waitSeconds = [&](double seconds) {
        const auto from = Clock::now();
        window.RunUntil([&] { return SecondsSince(from) >= seconds; },
                        std::chrono::milliseconds(50));
    };
    waitSeconds(0.5);
    phase = Phase::Idle;
    waitSeconds(1.5);

    double splitSeconds = 0, joinSeconds = 0, checksumSeconds = 0;
    frm.CancelSplit = false;
    frm.CancelJoin = false;
    phase = Phase::Jobs;
    const ThreadSchedule windowBefore = ReadThreadSchedule();
    const Stopwatch watch(RUSAGE_SELF);
    const auto start = Clock::now();
    if (!StartSplitWorker(TSplitJob{QFile::encodeName(splitSource), QFile::encodeName(splitDest),
                                    100 * 1024 * 1024},
                          frm.SplitJob, splitView))
        Fail("the split did not start");
    if (!StartJoinWorker(TJoinJob{QFile::encodeName(joinPiece), QFile::encodeName(joinDest)},
                         frm.JoinJob, joinView))
        Fail("the join did not start");
    // The checksum runs as a click would run it, its result coming back as an event.
    checksumRunning = true;
    frm.CalculateFileChecksum(QFile::encodeName(md5File));
    // Checked every 10 ms, like the probe, so that it adds little to the window thread's work.
    window.RunUntil(
        [&] {
            if (splitSeconds == 0 && !frm.SplitRunning)
                splitSeconds = SecondsSince(start);
            if (joinSeconds == 0 && !frm.JoinRunning)
                joinSeconds = SecondsSince(start);
            if (checksumRunning && frm.Button1->isEnabled()) {
                checksumRunning = false;
                checksumEnded = true;
                checksumSeconds = SecondsSince(start);
            }
            return splitSeconds > 0 && joinSeconds > 0 && checksumEnded;
        },
        std::chrono::milliseconds(10));
    watch.Report();
    const ThreadSchedule windowAfter = ReadThreadSchedule();

    window.RequireSuccesses(2);
    const QString digest = frm.txtMD5->text();
    if (digest.size() != 32)
        Fail("the window showed no digest: " + digest.toStdString());
    std::printf("digest %s\n", digest.toLower().toLatin1().constData());
    Print("split_seconds", splitSeconds);
    Print("join_seconds", joinSeconds);
    Print("checksum_seconds", checksumSeconds);
    Print("window_run_ms", windowAfter.runMs - windowBefore.runMs);
    Print("window_wait_ms", windowAfter.waitMs - windowBefore.waitMs);
    PrintPercentiles("idle", idle);
    PrintPercentiles("all3", allThree);
    PrintPercentiles("any", anyRunning);
    Finish();
}

// MD5 the way md5sum reads: a plain loop of 32 KiB preads.
void PlainMd5(const QString& path) {
    const int from = OpenFile(path, O_RDONLY);
    if (from < 0)
        FailOnErrno("cannot open", path);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_md5(), nullptr);
    std::array<char, 32 * 1024> buffer;
    for (qint64 offset = 0;;) {
        const ssize_t got = ::pread(from, buffer.data(), buffer.size(), offset);
        if (got <= 0)
            break;
        EVP_DigestUpdate(context, buffer.data(), size_t(got));
        offset += got;
    }
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest;
    EVP_DigestFinal_ex(context, digest.data(), nullptr);
    EVP_MD_CTX_free(context);
    ::close(from);
}

// The same three kinds of work without our code or Qt: the floor's copies and a plain MD5 loop on
// threads of their own, and a plain thread sleeping 10 ms at a time. How late that thread wakes is
// what the machine itself allows beside such work.
int RunLatenessFloor(const QStringList& paths) {
    std::atomic<int> running{3};
    std::vector<std::thread> jobs;
    const auto start = [&](std::function<void()> body) {
        jobs.emplace_back([&running, body = std::move(body)] {
            body();
            --running;
        });
    };
    start([&] { FloorSplit(paths[0], paths[1], 100 * 1024 * 1024); });
    start([&] { FloorJoin(paths[2], paths[3]); });
    start([&] { PlainMd5(paths[4]); });
    std::vector<Tick> allThree;
    ThreadSchedule last = ReadThreadSchedule();
    while (running > 0) {
        const auto due = Clock::now() + std::chrono::milliseconds(10);
        std::this_thread::sleep_until(due);
        const double late = std::chrono::duration<double, std::milli>(Clock::now() - due).count();
        const ThreadSchedule now = ReadThreadSchedule();
        if (running == 3)
            allThree.push_back({late, {now.runMs - last.runMs, now.waitMs - last.waitMs}});
        last = now;
    }
    for (std::thread& job : jobs)
        job.join();
    PrintPercentiles("all3", allThree);
    return 0;
}

// Takes the accessibility events it is sent and does nothing with them.
class EventSink : public QObject {
    Q_OBJECT
public slots:
    void take(const QDBusMessage&) {}
};

// Stands in for a screen reader: asks the accessibility registry for every object, window and
// focus event, as Orca does, so that the window's bridge sends them, and takes them until killed.
int RunA11yListener(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QDBusReply<QString> address =
        QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
    if (!address.isValid())
        Fail("no accessibility bus: " + address.error().message().toStdString());
    QDBusConnection bus = QDBusConnection::connectToBus(address.value(), "a11y");
    if (!bus.isConnected())
        Fail("cannot connect to the accessibility bus");
    EventSink sink;
    for (const char* interface : {"org.a11y.atspi.Event.Object", "org.a11y.atspi.Event.Window",
                                  "org.a11y.atspi.Event.Focus"})
        bus.connect({}, {}, interface, {}, &sink, SLOT(take(QDBusMessage)));
    for (const char* event : {"object:", "window:", "focus:"}) {
        QDBusMessage registration =
            QDBusMessage::createMethodCall("org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                           "org.a11y.atspi.Registry", "RegisterEvent");
        registration << QString::fromLatin1(event) << QStringList() << QString();
        const QDBusMessage reply = bus.call(registration);
        if (reply.type() == QDBusMessage::ErrorMessage)
            Fail("the registry refused " + std::string(event) + ": " +
                 reply.errorMessage().toStdString());
    }
    // The caller starts the window once the registrations stand.
    std::printf("listening\n");
    std::fflush(stdout);
    return app.exec();
}

[[noreturn]] void Usage() {
    Fail("usage: pellacorn_bench MODE ARGS\n"
         "  generate FILE BYTES\n"
         "  split SOURCE DEST_FOLDER/ PIECE_BYTES | floor-split SOURCE DEST_FOLDER/ PIECE_BYTES\n"
         "  join FIRST_PIECE DEST_FOLDER/ | floor-join FIRST_PIECE DEST_FOLDER/\n"
         "  md5 FILE | window-md5 FILE\n"
         "  responsiveness SOURCE SPLIT_DEST/ FIRST_PIECE JOIN_DEST/ MD5_FILE\n"
         "  lateness-floor SOURCE SPLIT_DEST/ FIRST_PIECE JOIN_DEST/ MD5_FILE\n"
         "  split-series SOURCE DEST_FOLDER/ PIECE_BYTES COUNT\n"
         "  a11y-listener\n"
         "  tool [--stdout FILE] COMMAND ARGS...");
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2)
        Usage();
    const std::string mode = argv[1];
    if (mode == "tool") {
        int first = 2;
        const char* outputFile = nullptr;
        if (argc > 3 && std::strcmp(argv[2], "--stdout") == 0) {
            outputFile = argv[3];
            first = 4;
        }
        if (first >= argc)
            Usage();
        return RunTool(std::vector<char*>(argv + first, argv + argc), outputFile);
    }

    QStringList args;
    for (int i = 2; i < argc; ++i)
        args << QFile::decodeName(argv[i]);
    const auto argsAre = [&](qsizetype count) { return args.size() == count; };
    if (mode == "generate" && argsAre(2)) {
        Generate(args[0], args[1].toLongLong());
        return 0;
    }
    if (mode == "floor-split" && argsAre(3)) {
        const Stopwatch watch(RUSAGE_SELF);
        FloorSplit(args[0], args[1], args[2].toLongLong());
        watch.Report();
        return 0;
    }
    if (mode == "floor-join" && argsAre(2)) {
        const Stopwatch watch(RUSAGE_SELF);
        FloorJoin(args[0], args[1]);
        watch.Report();
        return 0;
    }
    if (mode == "md5" && argsAre(1))
        return RunMd5(args[0]);
    if (mode == "lateness-floor" && argsAre(5))
        return RunLatenessFloor(args);
    // The window gets the program's name only; the mode's arguments are read above.
    int appArgc = 1;
    if (mode == "split" && argsAre(3))
        return RunSplit(appArgc, argv, args[0], args[1], args[2].toLongLong());
    if (mode == "join" && argsAre(2))
        return RunJoin(appArgc, argv, args[0], args[1]);
    if (mode == "split-series" && argsAre(4))
        return RunSplitSeries(appArgc, argv, args[0], args[1], args[2].toLongLong(),
                              args[3].toInt());
    if (mode == "window-md5" && argsAre(1))
        return RunWindowMd5(appArgc, argv, args[0]);
    if (mode == "a11y-listener" && argsAre(0))
        return RunA11yListener(appArgc, argv);
    if (mode == "responsiveness" && argsAre(5))
        return RunResponsiveness(appArgc, argv, args);
    Usage();
}

#include "pellacorn_bench.moc"
