/*
 * Writes and reads the files that tests work on, in one form for Qt paths and one for raw bytes,
 * and mounts a small tmpfs. The writing helpers report trouble through QtTest's macros, which fail
 * the running test but return from the helper alone, so the caller goes on. The reading ones give
 * empty bytes for a file that does not open.
 */
#include "support/TestFiles.h"

#include <QFile>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace TestFiles {

// A xorshift generator gives one byte per step, so the same size and seed give the same bytes.
// Adding 1 keeps seed 0 off state 0, which the shifts could not leave.
QByteArray Pattern(qint64 size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = seed * 2654435761u + 1;
    for (qint64 i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes[i] = char(state);
    }
    return bytes;
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        QFAIL(qPrintable("cannot write fixture " + path));
    }
}

QByteArray Read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void WriteRaw(const QByteArray& path, const QByteArray& bytes) {
    // QFile takes names as text, which cannot hold every name the system can.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle) ||
        file.write(bytes) != bytes.size()) {
        QFAIL(qPrintable("cannot write fixture " + QFile::decodeName(path)));
    }
}

QByteArray ReadRaw(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    QFile file;
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return {};
    return file.readAll();
}

void WriteSparse(const QString& path, qint64 size, const QList<qint64>& markerOffsets,
                 const QByteArray& marker) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Growing the empty file makes a hole of the whole length. A marker that runs past size makes
    // the file longer.
    QVERIFY(file.resize(size));
    for (qint64 offset : markerOffsets) {
        QVERIFY(file.seek(offset));
        QCOMPARE(file.write(marker), marker.size());
    }
}

Tmpfs::Tmpfs(const QString& path, qint64 bytes)
    : path(path) {
    if (geteuid() != 0) {
        why = "mounting a tmpfs needs root";
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, options.constData()) !=
        0) {
        why = QString("mount failed: %1").arg(std::strerror(errno));
        return;
    }
    // Set last, so that the destructor unmounts nothing that this object did not mount.
    mounted = true;
}

Tmpfs::~Tmpfs() {
    if (mounted)
        ::umount2(QFile::encodeName(path).constData(), MNT_DETACH);
}

} // namespace TestFiles
