#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

// Raised when a read, a write or a close of a job's file fails.
class FileIoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Which file a path leads to: two paths with equal identities name one file, whatever their text.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file that `path` leads to, links followed. Nothing when there is none.
std::optional<FileIdentity> IdentityOf(const QString& path);

// A file that a job holds for itself: an exclusive advisory lock keeps other jobs, and other
// copies of the program, from reading or writing it meanwhile.
class LockedFile {
public:
    // An existing file, for reading. Nothing when it cannot be opened or is locked elsewhere.
    static std::optional<LockedFile> OpenForReading(const QString& path);
    // A new empty file, replacing any file of that name; the old contents are only cut once the
    // lock is held, so a file that another job is using is never emptied.
    static std::optional<LockedFile> CreateForWriting(const QString& path);

    LockedFile(LockedFile&& other) noexcept;
    LockedFile& operator=(LockedFile&& other) noexcept;
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    ~LockedFile();

    qint64 Size() const;
    // Reads up to `count` bytes at `position`; fewer only at the end of the file.
    qint64 ReadAt(char* buffer, qint64 count, qint64 position) const;
    // Writes all `count` bytes at `position`.
    void WriteAt(const char* buffer, qint64 count, qint64 position) const;
    // Closes the file and reports a failure that only the close reveals.
    void Close();

private:
    LockedFile(int fd, QString path)
        : fd(fd)
        , path(std::move(path)) {}
    static std::optional<LockedFile> Open(const QString& path, int flags);

    int fd = -1;
    QString path;
};
