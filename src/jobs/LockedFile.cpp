/*
 * Opens files under an exclusive flock that lasts as long as the descriptor, and reads and writes
 * them at explicit positions. Both factories go through Open and give nothing on failure, while
 * the later steps throw FileIoError with the system's reason. A move or Close leaves -1 as the
 * descriptor, which the destructor skips.
 */
#include "LockedFile.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
[[noreturn]] void Fail(const char* what, const QString& path) {
    throw FileIoError(std::string(what) + " " + QFile::encodeName(path).toStdString() + ": " +
                      std::strerror(errno));
}
} // namespace

std::optional<FileIdentity> IdentityOf(const QString& path) {
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    // Inode numbers are unique only within one filesystem, so the device is needed too.
    return FileIdentity{quint64(info.st_dev), quint64(info.st_ino)};
}

std::optional<LockedFile> LockedFile::Open(const QString& path, int flags) {
    if (path.isEmpty())
        return std::nullopt;
    int fd;
    do {
        // Without O_CLOEXEC a program started meanwhile would inherit the descriptor and keep the
        // lock alive.
        fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return std::nullopt;
    // Owned before the lock is tried, so that a refused lock still closes the descriptor.
    LockedFile file(fd, path);
    int locked;
    do {
        // LOCK_NB makes a file locked elsewhere fail at once instead of waiting.
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0)
        return std::nullopt;
    return file;
}

std::optional<LockedFile> LockedFile::OpenForReading(const QString& path) {
    auto file = Open(path, O_RDONLY);
    struct stat info {};
    // A directory opens with O_RDONLY without error, so it is refused here.
    if (file && (::fstat(file->fd, &info) != 0 || S_ISDIR(info.st_mode)))
        return std::nullopt;
    return file;
}

std::optional<LockedFile> LockedFile::CreateForWriting(const QString& path) {
    // O_TRUNC is left out because it would empty the file before the lock is held.
    auto file = Open(path, O_WRONLY | O_CREAT);
    struct stat info {};
    if (!file || ::fstat(file->fd, &info) != 0)
        return std::nullopt;
    // Devices such as /dev/full cannot be cut; they are written as they are.
    if (S_ISREG(info.st_mode) && info.st_size > 0 && ::ftruncate(file->fd, 0) != 0)
        return std::nullopt;
    return file;
}

LockedFile::LockedFile(LockedFile&& other) noexcept
    : fd(std::exchange(other.fd, -1))
    , path(std::move(other.path)) {}

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept {
    if (this != &other) {
        if (fd >= 0)
            ::close(fd);
        fd = std::exchange(other.fd, -1);
        path = std::move(other.path);
    }
    return *this;
}

LockedFile::~LockedFile() {
    if (fd >= 0)
        ::close(fd);
}

qint64 LockedFile::Size() const {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        Fail("cannot read the size of", path);
    return info.st_size;
}

qint64 LockedFile::ReadAt(char* buffer, qint64 count, qint64 position) const {
    qint64 total = 0;
    while (total < count) {
        const ssize_t got = ::pread(fd, buffer + total, size_t(count - total), position + total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            Fail("cannot read", path);
        // The end of the file: 10 bytes asked at 95 of 100 give 5, then 0, and 5 is returned.
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

void LockedFile::WriteAt(const char* buffer, qint64 count, qint64 position) const {
    qint64 total = 0;
    while (total < count) {
        const ssize_t put = ::pwrite(fd, buffer + total, size_t(count - total), position + total);
        if (put < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes sets no errno; this gives Fail a reason, and the loop cannot spin.
        if (put == 0)
            errno = EIO;
        if (put <= 0)
            Fail("cannot write", path);
        total += put;
    }
}

void LockedFile::Close() {
    // Given up before the close, so that the destructor never closes a number that may already
    // belong to another file.
    const int closing = std::exchange(fd, -1);
    if (closing >= 0 && ::close(closing) != 0 && errno != EINTR)
        Fail("cannot close", path);
}
