#include "checksum/Md5List.h"

#include "base/CheckedFile.h"
#include "checksum/ChecksumLines.h"

#include <cerrno>

namespace {

// Far above one line with the longest file name: anything larger is no list of ours.
constexpr qint64 LargestList = 64 * 1024;

} // namespace

QByteArray Md5ListLine(const Md5Digest::Bytes& digest, const QByteArray& name) {
    return ChecksumLine(DigestHex(digest), name);
}

std::optional<ListedDigest> ParseMd5List(const QByteArray& contents) {
    QByteArray line = contents;
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.contains('\n'))
        return std::nullopt;
    // Read as 'md5sum -c' reads a list's first line.
    const std::optional<ChecksumEntry> read = ChecksumLineReader().Read(line);
    if (!read)
        return std::nullopt;
    const QByteArray bytes = QByteArray::fromHex(read->hex);
    ListedDigest entry;
    std::copy(bytes.begin(), bytes.end(), entry.digest.begin());
    entry.name = read->name;
    return entry;
}

Md5ListRead ReadMd5List(const QByteArray& path) {
    try {
        CheckedFile list = CheckedFile::OpenShared(path, Streams::Refused, ReadLock::Shared);
        if (list.Size() > LargestList)
            return FileFault::Own(FileStep::Read, path, FaultReason::ListMalformed);
        QByteArray contents(list.Size(), Qt::Uninitialized);
        contents.truncate(list.ReadAt(contents.data(), contents.size(), 0));
        list.Close();
        if (const auto entry = ParseMd5List(contents))
            return *entry;
        return FileFault::Own(FileStep::Read, path, FaultReason::ListMalformed);
    } catch (const FileIoError& error) {
        if (error.Fault().reason == FaultReason::SystemError && error.Fault().error == ENOENT)
            return NoMd5List{};
        return error.Fault();
    }
}
