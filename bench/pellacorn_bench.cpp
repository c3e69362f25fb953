// One measurement per invocation, printed as "name value" lines; bench/run.sh repeats them beside
// the standard tools and prints the table.

#include "jobs/PieceNames.h"
#include "window/FileDialog.h"
#include "window/MessageBox.h"
#include "window/PellacornApplication.h"
#include "window/TfrmMain.h"

#include <QEventLoop>
#include <QFile>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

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
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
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

// The floor: one 4096-byte pread and one pwrite per block, the block size of the window's jobs.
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

// Runs a program to its end, its output optionally sent to a file, and reports its wall and CPU
// time, start-up included.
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

// The program's window, shown on the current platform, driven as a user drives it: fields
// filled, buttons clicked, the pickers and message boxes answered through their seams.
class BenchWindow {
public:
    BenchWindow(int& argc, char** argv)
        : app(argc, argv) {
        MessageBox::SetAnswerer([this](MessageBox::Kind kind, const QString& text) {
            if (kind != MessageBox::Kind::Information)
                Fail("the window warned: " + text.toStdString());
            ++boxes;
            if (onBox)
                onBox();
        });
        frm.show();
        // A user clicks a window that is already drawn: its first paint is no part of a job.
        QCoreApplication::processEvents();
    }

    // Clicks a job's button and reports the time from the click to the job's message box, then
    // waits until the button shows its idle caption again, the job's last effect on the window.
    void TimeJob(QPushButton& button) {
        const QString idleCaption = button.text();
        QEventLoop untilBox;
        const Stopwatch watch(RUSAGE_SELF);
        onBox = [&] {
            watch.Report();
            untilBox.quit();
        };
        button.click();
        if (button.text() == idleCaption)
            Fail("the job did not start");
        untilBox.exec();
        onBox = {};
        while (button.text() != idleCaption)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (boxes != 1)
            Fail("the job showed " + std::to_string(boxes) + " boxes");
        std::printf("peak_rss_kib %ld\n", UsageOf(RUSAGE_SELF).ru_maxrss);
    }

    PellacornApplication app;
    TfrmMain frm;

private:
    std::function<void()> onBox;
    int boxes = 0;
};

// Workers are detached, as in the program: end without tearing Qt down.
[[noreturn]] void Finish() {
    std::fflush(nullptr);
    std::_Exit(0);
}

void RunWindowSplit(BenchWindow& window, const QString& source, const QString& dest,
                    const QString& pieceMiB) {
    TfrmMain& frm = window.frm;
    frm.pgcMain->setCurrentWidget(frm.TabSheet1);
    frm.txtSourceFile->setText(source);
    frm.txtSplitDestination->setText(dest);
    frm.txtSize->setText(pieceMiB);
    frm.cmbSizeFormat->setCurrentText(QStringLiteral("MBs"));
    window.TimeJob(*frm.cmdSplit);
}

void RunWindowJoin(BenchWindow& window, const QString& firstPiece, const QString& dest) {
    TfrmMain& frm = window.frm;
    frm.pgcMain->setCurrentWidget(frm.TabSheet2);
    frm.txtJoinPath->setText(firstPiece);
    frm.txtJoinDestination->setText(dest);
    window.TimeJob(*frm.cmdJoin);
}

// The file picked on the Checksum tab, timed from the click until its digest is shown; the
// result comes back to the window as an event, and the button takes a file again with it.
void RunWindowChecksum(BenchWindow& window, const QString& file) {
    TfrmMain& frm = window.frm;
    frm.pgcMain->setCurrentWidget(frm.TabSheet4);
    FileDialog::SetNextFileName(file);
    const Stopwatch watch(RUSAGE_SELF);
    frm.Button1->click();
    while (!frm.Button1->isEnabled())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    watch.Report();
    const QString digest = frm.txtMD5->text();
    if (digest.size() != 32)
        Fail("the window showed no digest for " + file.toStdString());
    std::printf("digest %s\n", digest.toLower().toLatin1().constData());
}

[[noreturn]] void Usage() {
    Fail(
        "usage: pellacorn_bench MODE ARGS\n"
        "  generate FILE BYTES\n"
        "  window-split SOURCE DEST_FOLDER/ PIECE_MIB | floor-split SOURCE DEST_FOLDER/ PIECE_MIB\n"
        "  window-join FIRST_PIECE DEST_FOLDER/ | floor-join FIRST_PIECE DEST_FOLDER/\n"
        "  window-checksum FILE\n"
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
        FloorSplit(args[0], args[1], args[2].toLongLong() * 1024 * 1024);
        watch.Report();
        return 0;
    }
    if (mode == "floor-join" && argsAre(2)) {
        const Stopwatch watch(RUSAGE_SELF);
        FloorJoin(args[0], args[1]);
        watch.Report();
        return 0;
    }
    const bool windowMode = (mode == "window-split" && argsAre(3)) ||
                            (mode == "window-join" && argsAre(2)) ||
                            (mode == "window-checksum" && argsAre(1));
    if (!windowMode)
        Usage();
    // The window gets the program's name only; the mode's arguments are read above.
    int appArgc = 1;
    BenchWindow window(appArgc, argv);
    if (mode == "window-split")
        RunWindowSplit(window, args[0], args[1], args[2]);
    else if (mode == "window-join")
        RunWindowJoin(window, args[0], args[1]);
    else
        RunWindowChecksum(window, args[0]);
    Finish();
}
