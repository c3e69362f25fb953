#pragma once

#include <QByteArray>
#include <QString>

// Small file fixtures shared by the test suites.
namespace TestFiles {

// Deterministic, non-repeating bytes, so that a piece copied to the wrong place shows.
QByteArray Pattern(qint64 size, quint32 seed = 1);

void Write(const QString& path, const QByteArray& bytes);
QByteArray Read(const QString& path);
// The same for a path as the system's bytes, which need not be valid UTF-8.
void WriteRaw(const QByteArray& path, const QByteArray& bytes);
QByteArray ReadRaw(const QByteArray& path);

// A file of `size` bytes that holds `marker` at each given offset and zeros elsewhere,
// without taking the disk space for the zeros.
void WriteSparse(const QString& path, qint64 size, const QList<qint64>& markerOffsets,
                 const QByteArray& marker);

// Mounts a tmpfs of the given size at `path` for the life of the object (root only).
class Tmpfs {
public:
    Tmpfs(const QString& path, qint64 bytes);
    ~Tmpfs();
    Tmpfs(const Tmpfs&) = delete;
    Tmpfs& operator=(const Tmpfs&) = delete;
    bool IsMounted() const { return mounted; }
    QString Why() const { return why; }

private:
    QString path;
    bool mounted = false;
    QString why;
};

} // namespace TestFiles
