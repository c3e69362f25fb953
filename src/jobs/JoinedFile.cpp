#include "jobs/JoinedFile.h"

#include "base/PathParts.h"
#include "jobs/UnstoppableWork.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <sys/statvfs.h>

namespace {

// The path that `path` leads to once every link is followed; the path itself when it leads
// nowhere that can be named.
QByteArray FollowedPath(const QByteArray& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.constData(), nullptr),
                                                           &std::free);
    return real ? QByteArray(real.get()) : path;
}

FolderRoomCall folderRoomCall = ::statvfs;

bool HasRoomFor(const QByteArray& folder, qint64 size) {
    struct statvfs info {};
    if (folderRoomCall(folder.isEmpty() ? "." : folder.constData(), &info) != 0)
        return false;
    // The free blocks are counted in fragments, whose size some FUSE filesystems report as 0; the
    // block size stands in then, and with neither the room is unknown.
    const qint64 block = qint64(info.f_frsize != 0 ? info.f_frsize : info.f_bsize);
    return block > 0 && qint64(info.f_bavail) >= size / block + 1;
}

// A new file in the first of `folders` that takes one and has room for `size` bytes; in the
// first that takes one when none has room.
std::optional<NewFile> CreateAside(const QList<QByteArray>& folders, qint64 size,
                                   const QByteArray& shownAs) {
    for (const bool needRoom : {true, false})
        for (const QByteArray& folder : folders)
            if (!needRoom || HasRoomFor(folder, size))
                if (auto file = NewFile::CreateIn(folder, shownAs))
                    return file;
    return std::nullopt;
}

} // namespace

JoinedFile::JoinedFile(const QByteArray& path, const QList<QByteArray>& asideFolders, qint64 size,
                       Naming naming)
    : path(path)
    , size(size) {
    old = CheckedFile::OpenExistingForWriting(path);
    // A device such as /dev/null is written as it is.
    if (old && !old->IsRegular()) {
        direct = std::move(old);
        old.reset();
        return;
    }
    if (!old && naming == Naming::AtOnce) {
        direct = CheckedFile::CreateForWriting(path);
        partLeft = direct->IsRegular();
        return;
    }
    finalPath = old ? FollowedPath(path) : path;
    fresh = NewFile::CreateIn(FolderPart(finalPath), path);
    if (fresh)
        return;
    // A folder that takes no new file from this user, around a file that can be written.
    if (old) {
        aside = true;
        fresh = CreateAside(asideFolders, size, path);
    }
    if (!fresh)
        throw FileIoError(FileFault::System(FileStep::Create, path, EACCES));
}

void JoinedFile::Finish() {
    if (direct) {
        direct->Close();
        return;
    }
    if (aside) {
        CopyOverTheOldFile();
        return;
    }
    // On the disk before it takes the old file's place: a crash must leave one whole file or
    // the other, never an empty one under the old name.
    if (old) {
        fresh->File().TakeLooksOf(*old);
        fresh->File().Sync();
    }
    fresh->Replace(finalPath);
}

void JoinedFile::CopyOverTheOldFile() {
    // Named before the old file is touched, so that the whole result outlives any failure; after
    // the joined file's own name where the folder takes a name that long.
    QByteArray start = FileNamePart(finalPath) + ".pellacorn-";
    if (start.size() > NAME_MAX - 6)
        start = ".pellacorn-";
    const QByteArray kept = fresh->Name(start);
    try {
        // The room first: a full disk then fails with the old file as it was.
        old->Reserve(size);
        // Once the old file begins to change, the copy runs to its end: in a process of its own,
        // which a KILL of this one leaves going, while this one holds the signals that would end
        // it, and the window's close, until the copy is done and the whole result's name gone.
        const UnstoppableWork copying;
        oldChanged = true;
        old->CopyOverInOwnProcess(fresh->File(), size, kept);
        old->Close();
        fresh.reset();
    } catch (const FileIoError& error) {
        fresh->Keep();
        FileFault fault =
            FileFault::Own(FileStep::Replace, old->Path(), FaultReason::KeptAside, kept);
        fault.error = error.Fault().reason == FaultReason::SystemError ? error.Fault().error : EIO;
        throw FileIoError(fault);
    }
}

JoinRemains JoinedFile::Remains(qint64 written) const {
    if (old)
        return {oldChanged ? JoinRemains::Kind::None : JoinRemains::Kind::OldFileKept, path};
    if (fresh)
        return {JoinRemains::Kind::NothingLeft, path};
    if (partLeft) {
        // What the file holds, where it can still be asked: a failure may have cut a piece.
        qint64 held = written;
        try {
            held = direct->Size();
        } catch (const FileIoError&) {
        }
        return {JoinRemains::Kind::Incomplete, path, held, size};
    }
    return {};
}

void SetFolderRoomCallForTesting(FolderRoomCall call) {
    folderRoomCall = call ? call : ::statvfs;
}
