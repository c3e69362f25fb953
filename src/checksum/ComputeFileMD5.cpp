#include "ComputeFileMD5.h"

#include "AppClosing.h"
#include "Md5Digest.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 ViewSize = 1024 * 1024;

thread_local ViewMappedHook viewMappedHook = nullptr;

// Where to jump back to when reading [begin, end) faults.
struct FaultTrap {
    sigjmp_buf jump;
    std::uintptr_t begin;
    std::uintptr_t end;
};

// The trap of the view this thread is reading right now, or null. Constant-initialised, so the
// signal handler can read it without running any thread-local initialisation.
thread_local std::atomic<FaultTrap*> armedTrap{nullptr};

struct sigaction previousBusAction;

void ForwardBusError(int signal, siginfo_t* info, void* context) {
    if (previousBusAction.sa_flags & SA_SIGINFO) {
        previousBusAction.sa_sigaction(signal, info, context);
    } else if (previousBusAction.sa_handler == SIG_IGN && info->si_code <= 0) {
        // A SIGBUS sent by a process stays ignored, as it was before we came.
    } else if (previousBusAction.sa_handler != SIG_DFL && previousBusAction.sa_handler != SIG_IGN) {
        previousBusAction.sa_handler(signal);
    } else {
        // A real fault cannot be ignored: end the process the way it would have ended without us.
        struct sigaction defaultAction = {};
        defaultAction.sa_handler = SIG_DFL;
        sigaction(SIGBUS, &defaultAction, nullptr);
        raise(SIGBUS);
    }
}

void OnBusError(int signal, siginfo_t* info, void* context) {
    FaultTrap* trap = armedTrap.load(std::memory_order_relaxed);
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    if (trap != nullptr && address >= trap->begin && address < trap->end)
        siglongjmp(trap->jump, 1);
    ForwardBusError(signal, info, context);
}

// Once per process; a handler of someone else's stays behind ours for faults that are not ours.
bool InstallBusErrorHandler() {
    static const bool installed = [] {
        struct sigaction action = {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        return sigaction(SIGBUS, &action, &previousBusAction) == 0;
    }();
    return installed;
}

// Reading a mapped file that has shrunk raises SIGBUS; this turns that into a false return.
bool UpdateFromView(Md5Digest& digest, const char* view, size_t length) {
    FaultTrap trap;
    trap.begin = reinterpret_cast<std::uintptr_t>(view);
    trap.end = trap.begin + length;
    // Saving the signal mask matters: the handler runs with SIGBUS blocked, and a second fault
    // while it is still blocked would kill the process.
    if (sigsetjmp(trap.jump, 1) != 0) {
        armedTrap.store(nullptr, std::memory_order_relaxed);
        return false;
    }
    armedTrap.store(&trap, std::memory_order_relaxed);
    const bool updated = digest.Update(view, length);
    armedTrap.store(nullptr, std::memory_order_relaxed);
    return updated;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : fd(fd) {}
    ~FileDescriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd; }

private:
    int fd;
};

class MappedView {
public:
    MappedView(int fd, qint64 offset, size_t length)
        : length(length)
        , address(::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, offset)) {}
    ~MappedView() {
        if (address != MAP_FAILED)
            ::munmap(address, length);
    }
    MappedView(const MappedView&) = delete;
    MappedView& operator=(const MappedView&) = delete;
    bool IsMapped() const { return address != MAP_FAILED; }
    const char* Bytes() const { return static_cast<const char*>(address); }

private:
    size_t length;
    void* address;
};

QString DigestOpenFile(int fd) {
    // Split and join hold LOCK_EX on their files; a file they are writing is not worth a digest.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        return {};
    struct stat status;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0)
        return {};
    const qint64 size = status.st_size;

    Md5Digest digest;
    if (!digest.Init())
        return {};
    for (qint64 offset = 0; offset < size; offset += ViewSize) {
        if (AppClosing.load() != 0)
            return {};
        const auto length = size_t(std::min(ViewSize, size - offset));
        const MappedView view(fd, offset, length);
        if (!view.IsMapped())
            return {};
        if (viewMappedHook != nullptr)
            viewMappedHook(offset);
        if (!UpdateFromView(digest, view.Bytes(), length))
            return {};
    }
    const std::optional<Md5Digest::Bytes> bytes = digest.Final();
    return bytes ? DigestToHex(*bytes) : QString();
}

} // namespace

QString ComputeFileMD5(const QString& path) {
    if (AppClosing.load() != 0)
        return {};
    try {
        if (!InstallBusErrorHandler())
            return {};
        // O_NONBLOCK keeps a FIFO from hanging the open; only regular files get past fstat.
        const FileDescriptor file(
            ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (file.Get() < 0)
            return {};
        return DigestOpenFile(file.Get());
    } catch (...) {
        return {};
    }
}

void SetViewMappedHookForTesting(ViewMappedHook hook) {
    viewMappedHook = hook;
}
