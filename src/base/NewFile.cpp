/*
 * Makes a file with no name or a hidden one, to be filled out of sight and then put in place by
 * one rename. CreateIn opens and locks it, Name links an unnamed file into its folder, and Replace
 * calls Name first because rename needs a source name. The `name` member steers the cleanup: while
 * it is set and not kept, destroying or overwriting the object unlinks it.
 */
#include "base/NewFile.h"

#include "base/PathParts.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A folder that refuses this user a new file.
bool RefusesNewFiles(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// What an open with O_TMPFILE says on a filesystem or kernel without it.
bool NoUnnamedFiles(int error) {
    // ENOENT also comes from a folder that does not exist; mkostemp then fails with it too, and
    // CreateIn reports that.
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT;
}

// Six letters or digits that nobody can guess ahead.
QByteArray UniqueTail() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray tail(6, '\0');
    // sizeof counts the closing NUL, so the bound is 62 and the index runs from 0 to 61.
    for (char& c : tail)
        c = letters[::arc4random_uniform(sizeof letters - 1)];
    return tail;
}

// open needs "." for the current folder, while names are built from the empty prefix itself.
QByteArray Spelled(const QByteArray& folder) {
    return folder.isEmpty() ? QByteArray(".") : folder;
}

} // namespace

NewFile::NewFile(CheckedFile file, QByteArray folder, QByteArray name)
    : file(std::move(file))
    , folder(std::move(folder))
    , name(std::move(name)) {}

// Emptying the other's name leaves one owner; otherwise its destructor would unlink the file that
// this object now holds.
NewFile::NewFile(NewFile&& other) noexcept
    : file(std::move(other.file))
    , folder(std::move(other.folder))
    , name(std::exchange(other.name, {}))
    , kept(other.kept) {}

NewFile& NewFile::operator=(NewFile&& other) noexcept {
    if (this != &other) {
        // The old file's name must go while `name` and `kept` still describe it, before the
        // members are overwritten.
        RemoveName();
        file = std::move(other.file);
        folder = std::move(other.folder);
        name = std::exchange(other.name, {});
        kept = other.kept;
    }
    return *this;
}

NewFile::~NewFile() {
    RemoveName();
}

void NewFile::RemoveName() {
    if (!name.isEmpty() && !kept)
        ::unlink(name.constData());
    name.clear();
}

std::optional<NewFile> NewFile::CreateIn(const QByteArray& folder, const QByteArray& shownAs,
                                         int* refusal) {
    int fd = ::open(Spelled(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    QByteArray name;
    if (fd < 0 && NoUnnamedFiles(errno)) {
        // A unique name, created exclusively: never a file or link that someone else put there.
        name = folder + ".pellacorn-XXXXXX";
        // mkostemp writes the chosen letters over the X's in `name` itself. It also sets errno
        // anew, so the tests below judge the last call made.
        fd = ::mkostemp(name.data(), O_CLOEXEC);
    }
    if (fd < 0 && RefusesNewFiles(errno)) {
        if (refusal)
            *refusal = errno;
        return std::nullopt;
    }
    if (fd < 0)
        throw FileIoError(FileFault::System(FileStep::Create, shownAs, errno));
    NewFile made(CheckedFile(fd, shownAs), folder, name);
    // `made` already owns the name here, so an exception from the lock unlinks a file made by
    // mkostemp.
    made.file.Lock(FileStep::Create, CheckedFile::Hold::Exclusive);
    return made;
}

NewFile NewFile::CreateBeside(const QByteArray& path) {
    int refusal = 0;
    std::optional<NewFile> made = CreateIn(FolderPart(path), path, &refusal);
    if (!made)
        throw FileIoError(FileFault::System(FileStep::Create, path, refusal));
    return std::move(*made);
}

const QByteArray& NewFile::Name(const QByteArray& start) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(file.fd);
    while (name.isEmpty()) {
        // With the folder "a/" and the start ".x-" this gives "a/.x-" and six random characters.
        // If that name is taken, linkat fails with EEXIST and the loop draws another tail.
        const QByteArray wanted = folder + start + UniqueTail();
        // Linked through /proc, as any user may; without /proc, as a privileged one may.
        int linked =
            ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, wanted.constData(), AT_SYMLINK_FOLLOW);
        if (linked != 0 && errno == ENOENT)
            linked = ::linkat(file.fd, "", AT_FDCWD, wanted.constData(), AT_EMPTY_PATH);
        if (linked == 0)
            name = wanted;
        else if (errno != EEXIST)
            file.Fail(FileStep::Replace, errno);
    }
    return name;
}

void NewFile::Replace(const QByteArray& path) {
    Name(".pellacorn-");
    if (::rename(name.constData(), path.constData()) != 0)
        file.Fail(FileStep::Replace, errno);
    // The hidden name is gone after the rename, so the destructor must not unlink it. After a
    // failed rename it stays set, for the cleanup.
    name.clear();
}
