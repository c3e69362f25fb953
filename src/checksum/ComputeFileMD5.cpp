#include "checksum/ComputeFileMD5.h"

#include "checksum/AppClosing.h"
#include "checksum/Md5Digest.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 ViewSize = 1024 * 1024;

thread_local ViewReadHook viewReadHook = nullptr;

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

// Reads the whole view; false when the read fails or the file has shrunk under it.
bool ReadView(int fd, char* view, qint64 length, qint64 offset) {
    qint64 done = 0;
    while (done < length) {
        const ssize_t got = ::pread(fd, view + done, size_t(length - done), offset + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0)
            errno = 0;
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

FileDigest Failure(FileStep step, int error) {
    return {std::nullopt, 0, FileFault::System(step, {}, error)};
}
FileDigest Failure(FileStep step, FaultReason reason) {
    return {std::nullopt, 0, FileFault::Own(step, {}, reason)};
}

FileDigest Digested(Md5Digest& digest, qint64 size) {
    const std::optional<Md5Digest::Bytes> bytes = digest.Final();
    return bytes ? FileDigest{bytes, size, {}} : Failure(FileStep::Read, FaultReason::DigestFailed);
}

// Reads a pipe or a device from where it stands to its end.
FileDigest DigestStream(int fd, Md5Digest& digest) {
    std::vector<char> buffer(static_cast<size_t>(ViewSize));
    qint64 size = 0;
    for (;;) {
        if (AppClosing.load() != 0)
            return Failure(FileStep::Read, FaultReason::Stopped);
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Failure(FileStep::Read, errno);
        if (got == 0)
            return Digested(digest, size);
        if (!digest.Update(buffer.data(), size_t(got)))
            return Failure(FileStep::Read, FaultReason::DigestFailed);
        size += got;
    }
}

FileDigest DigestOpenFile(int fd, Streams streams) {
    // Split and join hold LOCK_EX on their files; a file they are writing is not worth a digest.
    // A filesystem that refuses locks altogether does not stop the digest.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        return Failure(FileStep::Open, FaultReason::InUseElsewhere);
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return Failure(FileStep::Open, errno);
    if (S_ISDIR(status.st_mode))
        return Failure(FileStep::Open, EISDIR);
    if (!S_ISREG(status.st_mode) && streams == Streams::Refused)
        return Failure(FileStep::Open, FaultReason::NotARegularFile);

    Md5Digest digest;
    if (!digest.Init())
        return Failure(FileStep::Read, FaultReason::DigestFailed);
    if (!S_ISREG(status.st_mode))
        return DigestStream(fd, digest);
    const qint64 size = status.st_size;
    // One view of the file at a time, read into a buffer rather than mapped: measured here, hashing
    // from fresh mappings cost a third more processor time than reading the same bytes.
    std::vector<char> view(size_t(std::clamp<qint64>(size, 1, ViewSize)));
    for (qint64 offset = 0; offset < size; offset += ViewSize) {
        if (AppClosing.load() != 0)
            return Failure(FileStep::Read, FaultReason::Stopped);
        const qint64 length = std::min(ViewSize, size - offset);
        if (viewReadHook != nullptr)
            viewReadHook(offset);
        if (!ReadView(fd, view.data(), length, offset))
            return errno != 0 ? Failure(FileStep::Read, errno)
                              : Failure(FileStep::Read, FaultReason::FileShrank);
        if (!digest.Update(view.data(), size_t(length)))
            return Failure(FileStep::Read, FaultReason::DigestFailed);
    }
    return Digested(digest, size);
}

FileDigest DigestPath(const QByteArray& path, Streams streams) {
    if (AppClosing.load() != 0)
        return Failure(FileStep::Open, FaultReason::Stopped);
    try {
        // Where streams are refused, O_NONBLOCK keeps a FIFO from hanging the open; only regular
        // files then get past fstat. Where they are read, the open waits for a FIFO's writer.
        const int nonBlocking = streams == Streams::Refused ? O_NONBLOCK : 0;
        const FileDescriptor file(::open(path.constData(), O_RDONLY | O_CLOEXEC | nonBlocking));
        if (file.Get() < 0)
            return Failure(FileStep::Open, errno);
        return DigestOpenFile(file.Get(), streams);
    } catch (const std::bad_alloc&) {
        return Failure(FileStep::Read, ENOMEM);
    }
}

} // namespace

FileDigest DigestWholeFile(const QByteArray& path, Streams streams) {
    FileDigest digest = DigestPath(path, streams);
    if (!digest.digest)
        digest.fault.path = path;
    return digest;
}

FileDigest DigestStandardInput() {
    try {
        Md5Digest digest;
        if (!digest.Init())
            return Failure(FileStep::Read, FaultReason::DigestFailed);
        return DigestStream(STDIN_FILENO, digest);
    } catch (const std::bad_alloc&) {
        return Failure(FileStep::Read, ENOMEM);
    }
}

QString ComputeFileMD5(const QByteArray& path) {
    const FileDigest result = DigestWholeFile(path);
    return result.digest ? DigestToHex(*result.digest) : QString();
}

void SetViewReadHookForTesting(ViewReadHook hook) {
    viewReadHook = hook;
}
