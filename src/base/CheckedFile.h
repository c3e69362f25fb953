#pragma once

#include "base/FileFault.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/stat.h>
#include <utility>

// Which file a path leads to: two paths with equal identities name one file, whatever their text.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The identity of the file that `path` leads to, links followed. Nothing when there is none.
std::optional<FileIdentity> IdentityOf(const QByteArray& path);

// Whether a reader takes pipes, FIFOs and devices, read to their end, or refuses them as files
// that hold no file's bytes.
enum class Streams { Refused, Read };

// Whether a reader takes a shared lock, which a file that a job writes refuses, or none at all,
// as md5sum reads whatever another program does meanwhile.
enum class ReadLock { Shared, None };

// An open file whose every call is checked: a failure throws FileIoError, which names the step
// and the file. Unless an open says otherwise, an advisory lock keeps other jobs, and other copies
// of the program, from writing a file that a job reads or writes: a file written is held
// exclusively, a file read shared, so that readers such as a checksum can read it beside the job.
// Nothing is opened in a way that can block.
//
// Which files each open takes, besides regular files:
//   OpenForReading, OpenIfExists         none: the file split, the pieces joined
//   OpenShared                           with Streams::Read, pipes, FIFOs and devices: a checksum
//   CreateForWriting, OpenExistingForWriting
//                                        character devices, such as /dev/null and /dev/full,
//                                        which are written as they are: pieces, the joined file
//   StandardInput, StandardOutput        whatever standard input or output is
// Anything else, a FIFO and a socket among them, is refused as no regular file.
class CheckedFile {
public:
    // An existing file, for reading beside other readers. Throws FileIoError when it cannot be
    // opened or another program writes it.
    static CheckedFile OpenForReading(const QByteArray& path);
    // The same, but nothing when no file of that name exists. A symbolic link to nothing is an
    // error, not a missing file.
    static std::optional<CheckedFile> OpenIfExists(const QByteArray& path);
    // An existing file, for reading beside other readers: the shared lock, when taken, refuses
    // only a file that a job writes. Regular files alone, unless streams are read: then a FIFO's
    // open waits for its writer, and a pipe or a device is read to its end with Read. Throws
    // FileIoError.
    static CheckedFile OpenShared(const QByteArray& path, Streams streams, ReadLock lock);
    // Standard input, from where it stands, for Read; not locked, and left open when this closes.
    static CheckedFile StandardInput();
    // Standard output, from where it stands, for Write; not locked, and left open when this
    // closes.
    static CheckedFile StandardOutput();
    // A new empty file, replacing any file of that name; the old contents are only cut once the
    // lock is held, so a file that another job is using is never emptied. Throws FileIoError.
    static CheckedFile CreateForWriting(const QByteArray& path);
    // An existing file, for writing, left as it is; nothing when no file of that name exists.
    static std::optional<CheckedFile> OpenExistingForWriting(const QByteArray& path);

    CheckedFile(CheckedFile&& other) noexcept;
    CheckedFile& operator=(CheckedFile&& other) noexcept;
    CheckedFile(const CheckedFile&) = delete;
    CheckedFile& operator=(const CheckedFile&) = delete;
    ~CheckedFile();

    qint64 Size() const;
    bool IsRegular() const;
    // Gives this file what `original` has besides its bytes: its extended attributes (ACLs
    // among them), its owner and group where this user may give them, and its permission bits;
    // the set-id bits only along with the owner. An attribute that cannot be set is left out.
    void TakeLooksOf(const CheckedFile& original) const;
    // Empties a regular file; a device is left as it is.
    void Truncate() const;
    // Takes the room on the disk for `size` bytes from the start of the file, without changing
    // what it holds, so that a full disk fails here rather than part way through a write.
    void Reserve(qint64 size) const;
    // Waits until the file's bytes are on the disk.
    void Sync() const;
    // Reads up to `count` bytes at `position`; fewer only at the end of the file.
    qint64 ReadAt(char* buffer, qint64 count, qint64 position) const;
    // Reads up to `count` bytes from where the file stands, as a pipe or a device gives them;
    // 0 only at the end.
    qint64 Read(char* buffer, qint64 count) const;
    // Whether Read can go on without waiting: bytes or the end are there. Waits up to
    // `milliseconds` for them.
    bool Readable(int milliseconds) const;
    // Asks that a pipe hold `bytes` rather than the 64 KiB it holds by default, so that a read
    // can take up to that many at once: fewer and larger reads. A file that is no pipe, a pipe
    // that holds more already, or a size above what the system lets this user ask, keeps the
    // room it has.
    void WidenPipe(qint64 bytes) const;
    // Writes all `count` bytes at `position`.
    void WriteAt(const char* buffer, qint64 count, qint64 position) const;
    // Writes all `count` bytes where the file stands, as a pipe or a device takes them.
    void Write(const char* buffer, qint64 count) const;
    // Copies up to `count` bytes at `position` into `to` at `toPosition` inside the kernel, which
    // shares the blocks instead where the filesystem can. Returns the bytes copied, 0 only at the
    // end of this file; nothing when the kernel cannot copy between these two files, or failed
    // without telling which of them failed (an I/O error).
    std::optional<qint64> CopyInKernel(qint64 position, const CheckedFile& to, qint64 toPosition,
                                       qint64 count) const;
    // Copies the first `size` bytes of `from` over the start of this file, cuts it to `size`
    // bytes, waits until it is on the disk and then removes the name `doneWith`, all in a process
    // of its own that ignores INT, TERM and HUP, so that this program's signals cannot cut it. That
    // process first puts this file's own bytes into `aside`, and gives them back to it when the
    // copy fails, when this program is killed before the copy is done, or when StopCopiesOver
    // asks it to stop, which is a fault of ECANCELED. Throws FileIoError, a write fault of this
    // file; `changed` tells whether this file is left other than it was.
    void CopyOverInOwnProcess(const CheckedFile& from, qint64 size, const CheckedFile& aside,
                              const QByteArray& doneWith, bool& changed) const;
    // Closes the file and reports a failure that only the close reveals.
    void Close();

    const QByteArray& Path() const { return path; }

private:
    friend class NewFile;
    CheckedFile(int fd, QByteArray path)
        : fd(fd)
        , path(std::move(path)) {}
    // Which kinds of file an open takes, besides regular files.
    enum class Takes { RegularOnly, CharacterDevices, Streams };
    enum class Hold { Exclusive, Shared, Unlocked };
    // What an open does unless it says otherwise: regular files alone, held exclusively.
    struct OpenRules {
        int flags = 0; // the access and creation flags of open
        FileStep step = FileStep::Open;
        bool missingIsFine = false;
        Takes takes = Takes::RegularOnly;
        Hold hold = Hold::Exclusive;
    };
    // Nothing when the file does not exist and `missingIsFine`; otherwise throws on failure.
    static std::optional<CheckedFile> Open(const QByteArray& path, const OpenRules& rules);
    // Takes the lock, shared or exclusive; throws when another holds it against this one.
    void Lock(FileStep step, Hold hold) const;
    struct stat Status(FileStep step) const;
    // Writes all `count` bytes at `position`, or where the file stands when there is none.
    void PutAll(const char* buffer, qint64 count, std::optional<qint64> position) const;
    [[noreturn]] void Fail(FileStep step, int error) const;

    int fd = -1;
    QByteArray path; // the system's bytes
};

// Asks every copy of CopyOverInOwnProcess that runs, and any that begins later, to stop before
// its next bytes and give the old file its own bytes back. Safe to call from a signal handler.
void StopCopiesOver();

// For tests: replaces the lock call (flock's arguments and result, errno set on failure), so a
// filesystem that refuses locks can be stood in for. Null restores flock.
using LockCall = int (*)(int fd, int operation);
void SetLockCallForTesting(LockCall call);

// For tests: replaces the in-kernel copy call (copy_file_range's arguments and result), so a
// kernel that refuses it can be stood in for. Null restores copy_file_range.
using CopyCall = ssize_t (*)(int fromFd, off_t* fromPosition, int toFd, off_t* toPosition,
                             size_t count, unsigned flags);
void SetCopyCallForTesting(CopyCall call);
