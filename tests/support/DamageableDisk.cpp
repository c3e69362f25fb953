/*
 * Makes a btrfs file system in an image file, mounts it, and spoils blocks of its files underneath
 * it, so that their bytes no longer pass the file system's own check. The constructor works
 * through its steps in order and stops at the first that fails, leaving the reason in `why`.
 * Damage reads the block through the mount, unmounts, finds the same bytes in the raw image, flips
 * some and mounts again.
 */
#include "support/DamageableDisk.h"

#include "support/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// Room for btrfs's own trees beside a few files; mkfs.btrfs refuses much less.
constexpr qint64 ImageSize = 128 * 1024 * 1024;
// The unit that btrfs checks a file's bytes in.
constexpr qint64 BlockSize = 4096;

} // namespace

DamageableDisk::DamageableDisk() {
    if (geteuid() != 0) {
        why = "mounting a disk image needs root";
        return;
    }
    QFile image(Image());
    if (!image.open(QIODevice::WriteOnly) || !image.resize(ImageSize)) {
        why = "cannot make the disk image: " + image.errorString();
        return;
    }
    image.close();
    const ChildProcess::Result made = ChildProcess::Run("mkfs.btrfs", {"-q", Image()});
    if (made.status != 0) {
        why = "mkfs.btrfs (btrfs-progs) did not make the disk: " + QString::fromLocal8Bit(made.err);
        return;
    }
    if (!QDir().mkpath(Folder())) {
        why = "cannot make the folder to mount the disk at";
        return;
    }
    mounted = Mount();
}

DamageableDisk::~DamageableDisk() {
    // A detaching unmount succeeds even while files on the disk are open, where a plain one would
    // be refused.
    if (mounted)
        ::umount2(QFile::encodeName(Folder()).constData(), MNT_DETACH);
}

bool DamageableDisk::Mount() {
    const ChildProcess::Result mount =
        ChildProcess::Run("mount", {"-t", "btrfs", "-o", "loop", Image(), Folder()});
    if (mount.status != 0)
        why = "cannot mount the disk image: " + QString::fromLocal8Bit(mount.err);
    return mount.status == 0;
}

bool DamageableDisk::Unmount() {
    if (::umount(QFile::encodeName(Folder()).constData()) != 0) {
        why = QString("cannot unmount the disk: %1").arg(std::strerror(errno));
        return false;
    }
    mounted = false;
    return true;
}

bool DamageableDisk::Damage(const QString& file, qint64 offset) {
    QFile damaged(file);
    // Rounds down to the start of the block: offset 5000 becomes 4096.
    if (!damaged.open(QIODevice::ReadOnly) || !damaged.seek(offset - offset % BlockSize)) {
        why = "cannot read " + file;
        return false;
    }
    const QByteArray block = damaged.read(BlockSize);
    damaged.close();
    // Unmounted, the filesystem has written everything and forgets what it read.
    if (block.size() != BlockSize || !Unmount())
        return false;
    QFile image(Image());
    if (!image.open(QIODevice::ReadWrite)) {
        why = "cannot open the disk image";
        return false;
    }
    const QByteArray bytes = image.readAll();
    const qsizetype at = bytes.indexOf(block);
    // A second match would leave it unclear which copy belongs to the file, so the block's
    // contents must be unique in the image.
    if (at < 0 || bytes.indexOf(block, at + 1) >= 0) {
        why = "the block is not on the disk once";
        return false;
    }
    // Inverting makes each of the 16 bytes differ from before, whatever the block held.
    QByteArray flipped = block.left(16);
    for (char& byte : flipped)
        byte = char(~byte);
    if (!image.seek(at) || image.write(flipped) != flipped.size()) {
        why = "cannot write the disk image";
        return false;
    }
    image.close();
    mounted = Mount();
    return mounted;
}
