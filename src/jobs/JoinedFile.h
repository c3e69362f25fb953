#pragma once

#include "base/CheckedFile.h"
#include "base/JobOutcome.h"
#include "base/NewFile.h"

#include <QByteArray>
#include <QList>
#include <optional>
#include <sys/statvfs.h>

// The file that a join writes. A join whose result is checked, and any join over an existing
// file, writes a new file that has no name until it is finished; a cancel, a failure or a killed
// process then leave nothing new behind, and an existing file as it was. An existing file is
// replaced only by a complete one, which keeps its owner where this user may give it, its
// permission bits and its extended attributes; until then it is held, so that no other job writes
// it meanwhile. Where its folder takes no new file from this user, the new bytes go into a new
// file in the first of `asideFolders` with room for them, and are copied over the old file once
// finished. A join that is not checked, into a name that holds no file yet, writes under that
// name from the start, and a cancel or a failure leaves what was written. A name that is a
// symbolic link keeps the link, and its target is replaced.
class JoinedFile {
public:
    // Whether the joined file is named as soon as it is made, or only once it has been checked.
    enum class Naming { AtOnce, OnceChecked };

    // `size`: the bytes that the join will write. Throws FileIoError when the file cannot be
    // created, or an existing one cannot be written.
    JoinedFile(const QByteArray& path, const QList<QByteArray>& asideFolders, qint64 size,
               Naming naming);
    JoinedFile(const JoinedFile&) = delete;
    JoinedFile& operator=(const JoinedFile&) = delete;

    const CheckedFile& Output() const { return fresh ? fresh->File() : *direct; }
    // Closes the file and, where it has no name yet, gives it its name. When the copy over the
    // old file fails, the whole joined file is kept, and the fault names it.
    void Finish();
    // What a join that stops now, having written `written` bytes, leaves under the name.
    JoinRemains Remains(qint64 written) const;

private:
    void CopyOverTheOldFile();

    QByteArray path;
    std::optional<CheckedFile> direct; // the file written under its own name
    std::optional<NewFile> fresh;      // the new file, until it takes its name
    std::optional<CheckedFile> old;    // the existing file, held until it is replaced
    QByteArray finalPath;              // the name the new file takes, links followed
    bool aside = false;                // whether `fresh` is in another folder than its name
    bool oldChanged = false;           // whether the copy over the old file began
    bool partLeft = false;             // whether a stop leaves what was written under the name
    qint64 size = 0;
};

// For tests: replaces the call that tells how much room a folder's filesystem has (statvfs's
// arguments and result), so that a filesystem that reports its sizes in its own way can be stood
// in for. Null restores statvfs.
using FolderRoomCall = int (*)(const char* path, struct statvfs* info);
void SetFolderRoomCallForTesting(FolderRoomCall call);
