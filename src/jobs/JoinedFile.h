#pragma once

#include "base/CheckedFile.h"
#include "base/NewFile.h"

#include <QByteArray>
#include <QList>
#include <optional>
#include <sys/statvfs.h>

// The file that a join writes. With no file of its name, it is written under that name from the
// start, and a cancel or a failure leaves what was written. An existing file is replaced only by
// a complete one, which keeps its owner where this user may give it, its permission bits and its
// extended attributes; until then the old file stays as it was and is held, so that no other job
// writes it meanwhile. The new bytes go into a new file in the same folder, which takes the old
// file's place once finished. Where that folder takes no new file from this user, they go into
// a new file in the first of `asideFolders` with room for them, and are copied over the old file
// once finished. A name that is a symbolic link keeps the link, and its target is replaced.
class JoinedFile {
public:
    // `size`: the bytes that the join will write. Throws FileIoError when the file cannot be
    // created, or an existing one cannot be written.
    JoinedFile(const QByteArray& path, const QList<QByteArray>& asideFolders, qint64 size);
    JoinedFile(const JoinedFile&) = delete;
    JoinedFile& operator=(const JoinedFile&) = delete;

    const CheckedFile& Output() const { return fresh ? fresh->File() : *direct; }
    // Closes the file and, when it replaces one, puts it in the old one's place. When the copy
    // over the old file fails, the whole joined file is kept, and the fault names it.
    void Finish();

private:
    void CopyOverTheOldFile();

    std::optional<CheckedFile> direct; // the file written under its own name
    std::optional<NewFile> fresh;      // the new file, when it replaces an existing one
    std::optional<CheckedFile> old;    // the existing file, held until it is replaced
    QByteArray finalPath;              // the old file's own path, links followed
    bool aside = false;                // whether `fresh` is in another folder than the old file
    qint64 size = 0;
};

// For tests: replaces the call that tells how much room a folder's filesystem has (statvfs's
// arguments and result), so that a filesystem that reports its sizes in its own way can be stood
// in for. Null restores statvfs.
using FolderRoomCall = int (*)(const char* path, struct statvfs* info);
void SetFolderRoomCallForTesting(FolderRoomCall call);
