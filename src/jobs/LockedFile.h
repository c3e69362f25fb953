#pragma once

#include "JobOutcome.h"
#include "SystemReason.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <utility>

// Raised when an open, a read, a write or a close of a job's file fails.
class FileIoError : public std::runtime_error {
public:
    explicit FileIoError(FileFault fault);
    const FileFault& Fault() const { return fault; }

private:
    FileFault fault;
};

// Which file a path leads to: two paths with equal identities name one file, whatever their text.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file that `path` leads to, links followed. Nothing when there is none.
std::optional<FileIdentity> IdentityOf(const QByteArray& path);

// A file that a job holds for itself: an exclusive advisory lock keeps other jobs, and other
// copies of the program, from reading or writing it meanwhile. Only regular files and character
// devices are opened, and never in a way that can block: a FIFO or a socket is refused.
class LockedFile {
public:
    // An existing file, for reading. Throws FileIoError when it cannot be opened or another
    // program holds it.
    static LockedFile OpenForReading(const QByteArray& path);
    // The same, but nothing when no file of that name exists. A symbolic link to nothing is an
    // error, not a missing file.
    static std::optional<LockedFile> OpenIfExists(const QByteArray& path);
    // A new empty file, replacing any file of that name; the old contents are only cut once the
    // lock is held, so a file that another job is using is never emptied. Throws FileIoError.
    static LockedFile CreateForWriting(const QByteArray& path);
    // An existing file, for writing, left as it is; nothing when no file of that name exists.
    static std::optional<LockedFile> OpenExistingForWriting(const QByteArray& path);
    // A new, empty file under a unique hidden name in the folder of `path`, readable by its owner
    // alone, whose faults name `shownAs`. Returns the file and its own path; nothing when the
    // folder does not let this user add a file.
    static std::optional<std::pair<LockedFile, QByteArray>>
    CreateHiddenBeside(const QByteArray& path, const QByteArray& shownAs);

    LockedFile(LockedFile&& other) noexcept;
    LockedFile& operator=(LockedFile&& other) noexcept;
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    ~LockedFile();

    qint64 Size() const;
    bool IsRegular() const;
    // The permission bits, set-id and sticky bits included.
    mode_t Permissions() const;
    void SetPermissions(mode_t permissions) const;
    // Empties a regular file; a device is left as it is.
    void Truncate() const;
    // Waits until the file's bytes are on the disk.
    void Sync() const;
    // Reads up to `count` bytes at `position`; fewer only at the end of the file.
    qint64 ReadAt(char* buffer, qint64 count, qint64 position) const;
    // Writes all `count` bytes at `position`.
    void WriteAt(const char* buffer, qint64 count, qint64 position) const;
    // Copies up to `count` bytes at `position` into `to` at `toPosition` inside the kernel, which
    // shares the blocks instead where the filesystem can. Returns the bytes copied, 0 only at the
    // end of this file; nothing when the kernel cannot copy between these two files.
    std::optional<qint64> CopyInKernel(qint64 position, const LockedFile& to, qint64 toPosition,
                                       qint64 count) const;
    // Closes the file and reports a failure that only the close reveals.
    void Close();

    const QByteArray& Path() const { return path; }

private:
    LockedFile(int fd, QByteArray path)
        : fd(fd)
        , path(std::move(path)) {}
    // Nothing when the file does not exist and `missingIsFine`; otherwise throws on failure.
    static std::optional<LockedFile> Open(const QByteArray& path, int flags, FileStep step,
                                          bool missingIsFine);
    // Takes the exclusive lock; throws when another holds it.
    void Lock(FileStep step) const;
    struct stat Status(FileStep step) const;
    [[noreturn]] void Fail(FileStep step, int error) const;

    int fd = -1;
    QByteArray path; // the system's bytes
};

// For tests: replaces the lock call (flock's arguments and result, errno set on failure), so a
// filesystem that refuses locks can be stood in for. Null restores flock.
using LockCall = int (*)(int fd, int operation);
void SetLockCallForTesting(LockCall call);

// For tests: replaces the in-kernel copy call (copy_file_range's arguments and result), so a
// kernel that refuses it can be stood in for. Null restores copy_file_range.
using CopyCall = ssize_t (*)(int fromFd, off_t* fromPosition, int toFd, off_t* toPosition,
                             size_t count, unsigned flags);
void SetCopyCallForTesting(CopyCall call);
