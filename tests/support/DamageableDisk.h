#pragma once

#include <QString>
#include <QTemporaryDir>

// A small btrfs filesystem of its own: an image file mounted through a loop device for the life
// of the object (root only, with mkfs.btrfs). btrfs checks each block that it reads against the
// block's checksum, so bytes damaged in the image fail to read with an I/O error, as on a failing
// disk; a copy inside the kernel shares the blocks there and reads none of them.
class DamageableDisk {
public:
    DamageableDisk();
    ~DamageableDisk();
    DamageableDisk(const DamageableDisk&) = delete;
    DamageableDisk& operator=(const DamageableDisk&) = delete;

    bool IsMounted() const { return mounted; }
    // Why the disk is not mounted, or why the last damage failed.
    QString Why() const { return why; }
    // Where the disk is mounted, ending in "/".
    QString Folder() const { return dir.filePath("disk/"); }
    // Damages the block of `file` that holds `offset`; reading it fails from then on. The block's
    // bytes must be found nowhere else on the disk, as a pattern's are. False when it could not.
    [[nodiscard]] bool Damage(const QString& file, qint64 offset);

private:
    bool Mount();
    bool Unmount();
    QString Image() const { return dir.filePath("disk.img"); }

    QTemporaryDir dir;
    bool mounted = false;
    QString why;
};
