#pragma once

#include "base/CheckedFile.h"

#include <QByteArray>
#include <optional>

// A new file that stays out of sight until it is complete. Where the filesystem can, it has no
// name at all until it is given one, so that a process killed meanwhile leaves nothing behind;
// elsewhere it has a unique hidden name in its folder from the start. A name it holds is removed
// with it, unless it was kept.
class NewFile {
public:
    // An empty file in `folder` (empty: the current one), readable and writable by its owner
    // alone and held exclusively, whose faults name `shownAs`. Nothing when the folder does not
    // let this user add a file, and then the folder's reason in `refusal` where one is given
    // (EACCES, EPERM or EROFS); throws FileIoError on any other failure.
    static std::optional<NewFile> CreateIn(const QByteArray& folder, const QByteArray& shownAs,
                                           int* refusal = nullptr);
    // An empty file in the folder of `path`, as CreateIn makes it, whose faults name `path`;
    // throws FileIoError with the folder's own reason when it takes no new file.
    static NewFile CreateBeside(const QByteArray& path);

    NewFile(NewFile&& other) noexcept;
    NewFile& operator=(NewFile&& other) noexcept;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile();

    const CheckedFile& File() const { return file; }
    // Gives the file a unique name that starts with `start`, in its own folder, unless it has
    // one already. Returns its name.
    const QByteArray& Name(const QByteArray& start);
    // Puts the file in the place of `path`, which keeps any file there until then.
    void Replace(const QByteArray& path);
    // The file's name stays when this is gone.
    void Keep() { kept = true; }

private:
    NewFile(CheckedFile file, QByteArray folder, QByteArray name);
    void RemoveName();

    CheckedFile file;
    QByteArray folder; // ending in the path delimiter, or empty
    QByteArray name;   // the file's path; empty while it has none
    bool kept = false;
};
