#pragma once

#include "base/LockedFile.h"

#include <QByteArray>
#include <optional>

// The file that a join writes. With no file of its name, it is written under that name from the
// start, and a cancel or a failure leaves what was written. An existing file is replaced only by
// a complete one: the bytes go into a new hidden file in the same folder, which takes the old
// file's place and permission bits once finished; until then the old file stays as it was and
// is held, so that no other job writes it meanwhile. A name that is a symbolic link keeps the
// link, and its target is replaced. Where the folder does not let this user add a file, the
// existing file is written in place.
class JoinedFile {
public:
    // Throws FileIoError when the file cannot be created, or an existing one cannot be written.
    explicit JoinedFile(const QByteArray& path);
    JoinedFile(const JoinedFile&) = delete;
    JoinedFile& operator=(const JoinedFile&) = delete;
    // An unfinished replacement is removed; the old file stays.
    ~JoinedFile();

    const LockedFile& Output() const { return output; }
    // Closes the file and, when it replaces one, puts it in the old one's place.
    void Finish();

private:
    struct Replacement {
        LockedFile old;        // held until it is replaced
        QByteArray hiddenPath; // where the new bytes are written meanwhile
        QByteArray finalPath;  // the old file's own path, links followed
    };
    struct Parts {
        LockedFile output;
        std::optional<Replacement> replacement;
    };
    static Parts Open(const QByteArray& path);
    explicit JoinedFile(Parts parts);

    LockedFile output;
    std::optional<Replacement> replacement;
};
