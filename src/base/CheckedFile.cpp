#include "base/CheckedFile.h"

#include <QScopeGuard>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

LockCall lockCall = ::flock;
CopyCall copyCall = ::copy_file_range;

// What copy_file_range says when it cannot copy between two particular files (another
// filesystem on an older kernel, a device, a filesystem without it, a filter that forbids the
// call); a plain read and write of the same bytes can still work, or reports the real fault.
bool KernelCannotCopy(int error) {
    return error == EINVAL || error == EXDEV || error == ENOSYS || error == EOPNOTSUPP ||
           error == EBADF || error == EPERM || error == ETXTBSY;
}

// What a kernel copy says when either file may have failed: a plain read and write of the same
// bytes tell which one it was, or get through.
bool EitherFileFailed(int error) {
    return error == EIO;
}

// The faults of a kernel copy that belong to the file written rather than the one read.
bool IsWriteFault(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EROFS;
}

// Copies each extended attribute that `to` takes; those reserved to root or unknown to its
// filesystem are left out.
void CopyAttributes(int from, int to) {
    const ssize_t listed = ::flistxattr(from, nullptr, 0);
    if (listed <= 0)
        return;
    std::vector<char> names(size_t(listed) + 1);
    const ssize_t length = ::flistxattr(from, names.data(), names.size());
    for (ssize_t at = 0; at < length; at += ssize_t(std::strlen(names.data() + at)) + 1) {
        const char* name = names.data() + at;
        const ssize_t size = ::fgetxattr(from, name, nullptr, 0);
        if (size < 0)
            continue;
        std::vector<char> value(size_t(size) + 1);
        const ssize_t got = ::fgetxattr(from, name, value.data(), value.size());
        if (got >= 0)
            (void)::fsetxattr(to, name, value.data(), size_t(got), 0);
    }
}

// Writes all `count` bytes at `position`; false, errno set, when a write fails.
bool WriteAll(int fd, const char* bytes, ssize_t count, off_t position) {
    for (ssize_t put = 0; put < count;) {
        const ssize_t written = ::pwrite(fd, bytes + put, size_t(count - put), position + put);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            errno = written == 0 ? EIO : errno;
            return false;
        }
        put += written;
    }
    return true;
}

// Whether the copies over old files are asked to stop: kept here for those that begin later, and
// in memory shared with the copying processes, which see it there once they run. Both are used
// from signal handlers, so they are lock-free atomics and nothing else.
std::atomic<bool> copiesStopped{false};
std::atomic<std::atomic<bool>*> sharedStop{nullptr};
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<std::atomic<bool>*>::is_always_lock_free);

// The stop request in memory that every process forked from this one shares with it, mapped
// once; or, where it could not be mapped, the error number why.
struct SharedStopRequest {
    std::atomic<bool>* flag = nullptr;
    int error = 0;
};
const SharedStopRequest& SharedStop() {
    static const SharedStopRequest request = [] {
        void* page = ::mmap(nullptr, sizeof(std::atomic<bool>), PROT_READ | PROT_WRITE,
                            MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED)
            return SharedStopRequest{nullptr, errno};
        return SharedStopRequest{new (page) std::atomic<bool>(false), 0};
    }();
    return request;
}

// What the copy of new bytes over the old file watches, so as to stop before any further byte:
// the process that asked for it, which leaves its children to another parent when it ends, and
// the shared stop request. Nothing is watched where `parent` is 0.
struct Watched {
    pid_t parent = 0;
    const std::atomic<bool>* stop = nullptr;
};

// What CopyBytes returns when the process that it watches is gone.
constexpr int ParentGone = -1;
// The forked copier's status when the old file could not be given its own bytes back.
constexpr int OldBytesLost = 255;

// Copies the first `size` bytes of `from` over the start of `to`, in the forked process of
// CopyOverInOwnProcess: system calls alone, through a buffer allocated before the fork. Returns
// 0, the error number of what failed, ParentGone, or ECANCELED once the copies are asked to stop.
int CopyBytes(int from, int to, qint64 size, std::vector<char>& buffer, Watched watched = {}) {
    bool inKernel = true;
    for (qint64 done = 0; done < size;) {
        if (watched.parent != 0 && ::getppid() != watched.parent)
            return ParentGone;
        if (watched.parent != 0 && watched.stop->load())
            return ECANCELED;
        const size_t count = size_t(std::min<qint64>(qint64(buffer.size()), size - done));
        ssize_t moved;
        if (inKernel) {
            off_t in = done;
            off_t out = done;
            moved = copyCall(from, &in, to, &out, count, 0);
            if (moved < 0 && KernelCannotCopy(errno)) {
                inKernel = false;
                continue;
            }
        } else {
            moved = ::pread(from, buffer.data(), count, done);
            if (moved > 0 && !WriteAll(to, buffer.data(), moved, done))
                return errno;
        }
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved <= 0)
            return moved == 0 ? EIO : errno;
        done += moved;
    }
    return 0;
}

// `size` bytes of `from` in the place of what `to` holds, cut to that size and on the disk;
// 0 or the error number of what failed.
int PutInPlace(int from, int to, qint64 size, std::vector<char>& buffer, Watched watched = {}) {
    if (const int copied = CopyBytes(from, to, size, buffer, watched); copied != 0)
        return copied;
    return ::ftruncate(to, size) == 0 && ::fsync(to) == 0 ? 0 : errno;
}

// The old file of CopyOver, opened once for reading and once for writing.
struct OldFile {
    int reading;
    int writing;
};

// The copy over the old file `to`, in the forked process. Its `oldSize` bytes go into `aside`
// first; a failure of the copy, a stop request or the end of the watched parent before it is done
// puts them back. Returns 0 once `to` holds the new bytes and the name `doneWith` is gone; the
// error number of what failed, ECANCELED for a stop, once `to` holds its own bytes again;
// OldBytesLost when they could not be put back.
int CopyOver(int from, OldFile to, qint64 size, int aside, qint64 oldSize,
             std::vector<char>& buffer, const char* doneWith, Watched watched) {
    if (const int saved = CopyBytes(to.reading, aside, oldSize, buffer); saved != 0)
        return saved;
    int copied = PutInPlace(from, to.writing, size, buffer, watched);
    // A stop asked for while the new bytes went to the disk still gives the old ones back.
    if (copied == 0 && watched.stop->load())
        copied = ECANCELED;
    if (copied == 0) {
        ::unlink(doneWith);
        return 0;
    }
    if (PutInPlace(aside, to.writing, oldSize, buffer) != 0)
        return OldBytesLost;
    // An interrupted copy, where the parent that would read it is gone.
    return copied == ParentGone ? EINTR : copied;
}

} // namespace

std::optional<FileIdentity> IdentityOf(const QByteArray& path) {
    struct stat info {};
    if (path.isEmpty() || ::stat(path.constData(), &info) != 0)
        return std::nullopt;
    return FileIdentity{quint64(info.st_dev), quint64(info.st_ino)};
}

std::optional<CheckedFile> CheckedFile::Open(const QByteArray& path, const OpenRules& rules) {
    // Non-blocking, so that a FIFO without a reader, or a socket, fails here at once. A reader of
    // streams waits for a FIFO's writer instead, as md5sum does.
    const int nonBlocking = rules.takes == Takes::Streams ? 0 : O_NONBLOCK;
    int fd;
    do {
        fd = ::open(path.constData(), rules.flags | O_CLOEXEC | nonBlocking, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = path.isEmpty() ? ENOENT : errno;
        if (error == ENOENT && rules.missingIsFine)
            return std::nullopt;
        // What a non-blocking open says of a FIFO without a reader, and of a socket.
        const bool notAFile = error == ENXIO && nonBlocking != 0;
        throw FileIoError(notAFile ? FileFault::Own(rules.step, path, FaultReason::NotARegularFile)
                                   : FileFault::System(rules.step, path, error));
    }
    CheckedFile file(fd, path);
    const struct stat info = file.Status(rules.step);
    if (S_ISDIR(info.st_mode))
        file.Fail(rules.step, EISDIR);
    // A FIFO or a socket would hang the job or feed it something other than a file's bytes, and
    // a device such as /dev/zero would pass for a file of any size; each open says what it takes.
    const bool taken = S_ISREG(info.st_mode) || rules.takes == Takes::Streams ||
                       (S_ISCHR(info.st_mode) && rules.takes == Takes::CharacterDevices);
    if (!taken)
        throw FileIoError(FileFault::Own(rules.step, path, FaultReason::NotARegularFile));
    if (nonBlocking != 0) {
        // F_SETFL replaces every flag that it can change: the file's own, less the one that only
        // the open needed, not the flags the open was asked for.
        const int status = ::fcntl(fd, F_GETFL);
        if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
            file.Fail(rules.step, errno);
    }
    if (rules.hold != Hold::Unlocked)
        file.Lock(rules.step, rules.hold);
    return file;
}

void CheckedFile::Lock(FileStep step, Hold hold) const {
    int locked;
    do {
        locked = lockCall(fd, (hold == Hold::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    // A filesystem that refuses the lock itself (NFS's emulation of it on a file opened for
    // reading, some FUSE mounts) does not stop the job; only a lock held by another does.
    if (locked != 0 && errno == EWOULDBLOCK)
        throw FileIoError(FileFault::Own(step, path, FaultReason::InUseElsewhere));
}

CheckedFile CheckedFile::OpenForReading(const QByteArray& path) {
    return *Open(path, {.flags = O_RDONLY, .hold = Hold::Shared});
}

std::optional<CheckedFile> CheckedFile::OpenIfExists(const QByteArray& path) {
    auto file = Open(path, {.flags = O_RDONLY, .missingIsFine = true, .hold = Hold::Shared});
    struct stat info {};
    if (!file && ::lstat(path.constData(), &info) == 0)
        throw FileIoError(FileFault::Own(FileStep::Open, path, FaultReason::LinkToNothing));
    return file;
}

CheckedFile CheckedFile::OpenShared(const QByteArray& path, Streams streams, ReadLock lock) {
    return *Open(path, {.flags = O_RDONLY,
                        .takes = streams == Streams::Read ? Takes::Streams : Takes::RegularOnly,
                        .hold = lock == ReadLock::Shared ? Hold::Shared : Hold::Unlocked});
}

namespace {
// A duplicate of a standard stream shares its position, so using it goes on from where that
// stands.
int DuplicateOf(int standardFd, FileStep step) {
    const int fd = ::fcntl(standardFd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        throw FileIoError(FileFault::System(step, {}, errno));
    return fd;
}
} // namespace

CheckedFile CheckedFile::StandardInput() {
    return CheckedFile(DuplicateOf(STDIN_FILENO, FileStep::Read), {});
}

CheckedFile CheckedFile::StandardOutput() {
    return CheckedFile(DuplicateOf(STDOUT_FILENO, FileStep::Write), {});
}

CheckedFile CheckedFile::CreateForWriting(const QByteArray& path) {
    CheckedFile file = *Open(
        path,
        {.flags = O_WRONLY | O_CREAT, .step = FileStep::Create, .takes = Takes::CharacterDevices});
    file.Truncate();
    return file;
}

std::optional<CheckedFile> CheckedFile::OpenExistingForWriting(const QByteArray& path) {
    return Open(path, {.flags = O_WRONLY,
                       .step = FileStep::Create,
                       .missingIsFine = true,
                       .takes = Takes::CharacterDevices});
}

CheckedFile::CheckedFile(CheckedFile&& other) noexcept
    : fd(std::exchange(other.fd, -1))
    , path(std::move(other.path)) {}

CheckedFile& CheckedFile::operator=(CheckedFile&& other) noexcept {
    if (this != &other) {
        if (fd >= 0)
            ::close(fd);
        fd = std::exchange(other.fd, -1);
        path = std::move(other.path);
    }
    return *this;
}

CheckedFile::~CheckedFile() {
    if (fd >= 0)
        ::close(fd);
}

void CheckedFile::Fail(FileStep step, int error) const {
    throw FileIoError(FileFault::System(step, path, error));
}

struct stat CheckedFile::Status(FileStep step) const {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        Fail(step, errno);
    return info;
}

qint64 CheckedFile::Size() const {
    return Status(FileStep::Read).st_size;
}

bool CheckedFile::IsRegular() const {
    return S_ISREG(Status(FileStep::Open).st_mode);
}

void CheckedFile::TakeLooksOf(const CheckedFile& original) const {
    const struct stat looks = original.Status(FileStep::Replace);
    // Another user's file can be given its owner by root alone; its group, by a member of it.
    const bool ownerKept = ::fchown(fd, looks.st_uid, looks.st_gid) == 0;
    if (!ownerKept)
        (void)::fchown(fd, uid_t(-1), looks.st_gid);
    CopyAttributes(original.fd, fd);
    // A program that runs as its owner must not come to run as the joining user instead.
    const mode_t setIds = ownerKept ? 0 : S_ISUID | S_ISGID;
    if (::fchmod(fd, looks.st_mode & 07777 & ~setIds) != 0)
        Fail(FileStep::Replace, errno);
}

void CheckedFile::Truncate() const {
    const struct stat info = Status(FileStep::Create);
    // Devices such as /dev/full cannot be cut; they are written as they are. An empty file is
    // not cut either: cutting it makes ext4 flush the new contents at close.
    if (S_ISREG(info.st_mode) && info.st_size > 0 && ::ftruncate(fd, 0) != 0)
        Fail(FileStep::Create, errno);
}

void CheckedFile::Reserve(qint64 size) const {
    if (size <= 0)
        return;
    int reserved;
    do {
        reserved = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size);
    } while (reserved != 0 && errno == EINTR);
    if (reserved == 0)
        return;
    if (errno != EOPNOTSUPP && errno != ENOSYS)
        Fail(FileStep::Write, errno);
    // A filesystem that reserves nothing: at least the free room must be there.
    const struct stat info = Status(FileStep::Write);
    struct statvfs disk {};
    if (::fstatvfs(fd, &disk) != 0)
        return;
    const qint64 held = qint64(info.st_blocks) * 512;
    if (qint64(disk.f_bavail) * qint64(disk.f_frsize) < size - held)
        Fail(FileStep::Write, ENOSPC);
}

void CheckedFile::Sync() const {
    if (::fsync(fd) != 0)
        Fail(FileStep::Write, errno);
}

qint64 CheckedFile::ReadAt(char* buffer, qint64 count, qint64 position) const {
    qint64 total = 0;
    while (total < count) {
        const ssize_t got = ::pread(fd, buffer + total, size_t(count - total), position + total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            Fail(FileStep::Read, errno);
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

qint64 CheckedFile::Read(char* buffer, qint64 count) const {
    for (;;) {
        const ssize_t got = ::read(fd, buffer, size_t(count));
        if (got >= 0)
            return got;
        if (errno != EINTR)
            Fail(FileStep::Read, errno);
    }
}

bool CheckedFile::Readable(int milliseconds) const {
    pollfd waited{fd, POLLIN, 0};
    const int ready = ::poll(&waited, 1, milliseconds);
    if (ready < 0 && errno != EINTR)
        Fail(FileStep::Read, errno);
    // An error or a hang-up is there to be read too: Read reports it, or the end.
    return ready > 0;
}

void CheckedFile::WidenPipe(qint64 bytes) const {
    const int wanted = int(std::min<qint64>(bytes, INT_MAX));
    // A pipe already wider keeps its room; F_SETPIPE_SZ would narrow it. Refused, the pipe moves
    // the same bytes, only in smaller steps: nothing to report.
    const int room = ::fcntl(fd, F_GETPIPE_SZ);
    if (room >= 0 && room < wanted)
        (void)::fcntl(fd, F_SETPIPE_SZ, wanted);
}

void CheckedFile::WriteAt(const char* buffer, qint64 count, qint64 position) const {
    PutAll(buffer, count, position);
}

void CheckedFile::Write(const char* buffer, qint64 count) const {
    PutAll(buffer, count, std::nullopt);
}

void CheckedFile::PutAll(const char* buffer, qint64 count, std::optional<qint64> position) const {
    qint64 total = 0;
    while (total < count) {
        const size_t rest = size_t(count - total);
        const ssize_t put = position ? ::pwrite(fd, buffer + total, rest, *position + total)
                                     : ::write(fd, buffer + total, rest);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            Fail(FileStep::Write, put == 0 ? EIO : errno);
        total += put;
    }
}

std::optional<qint64> CheckedFile::CopyInKernel(qint64 position, const CheckedFile& to,
                                                qint64 toPosition, qint64 count) const {
    off_t from = position;
    off_t into = toPosition;
    ssize_t copied;
    do {
        copied = copyCall(fd, &from, to.fd, &into, size_t(count), 0);
    } while (copied < 0 && errno == EINTR);
    if (copied >= 0)
        return copied;
    const int error = errno;
    if (KernelCannotCopy(error) || EitherFileFailed(error))
        return std::nullopt;
    if (IsWriteFault(error))
        to.Fail(FileStep::Write, error);
    Fail(FileStep::Read, error);
}

void CheckedFile::CopyOverInOwnProcess(const CheckedFile& from, qint64 size,
                                       const CheckedFile& aside, const QByteArray& doneWith,
                                       bool& changed) const {
    const qint64 oldSize = Size();
    // This file is open for writing alone: its own bytes are read through a second opening.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    const int reading = ::open(self.constData(), O_RDONLY | O_CLOEXEC);
    if (reading < 0)
        Fail(FileStep::Read, errno);
    const auto closeReading = qScopeGuard([reading] { ::close(reading); });
    std::vector<char> buffer(1024 * 1024);
    const auto [stop, unmapped] = SharedStop();
    if (stop == nullptr)
        Fail(FileStep::Write, unmapped);
    // Published before the check, so that a request made meanwhile reaches the copy one way or
    // the other.
    sharedStop = stop;
    if (copiesStopped)
        *stop = true;
    const Watched watched{::getpid(), stop};
    const pid_t child = ::fork();
    if (child < 0)
        Fail(FileStep::Write, errno);
    if (child == 0) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaction(signal, &ignore, nullptr);
        ::_exit(CopyOver(from.fd, {reading, fd}, size, aside.fd, oldSize, buffer,
                         doneWith.constData(), watched));
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            Fail(FileStep::Write, errno);
    changed = !WIFEXITED(status) || WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == OldBytesLost;
    if (!WIFEXITED(status) || WEXITSTATUS(status) == OldBytesLost)
        Fail(FileStep::Write, EIO);
    if (WEXITSTATUS(status) != 0)
        Fail(FileStep::Write, WEXITSTATUS(status));
}

void CheckedFile::Close() {
    const int closing = std::exchange(fd, -1);
    if (closing >= 0 && ::close(closing) != 0 && errno != EINTR)
        Fail(FileStep::Close, errno);
}

void StopCopiesOver() {
    copiesStopped = true;
    if (std::atomic<bool>* const stop = sharedStop.load())
        *stop = true;
}

void SetLockCallForTesting(LockCall call) {
    lockCall = call ? call : ::flock;
}

void SetCopyCallForTesting(CopyCall call) {
    copyCall = call ? call : ::copy_file_range;
}
