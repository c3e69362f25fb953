#include "checksum/Md5List.h"

#include "base/LockedFile.h"

#include <cerrno>

namespace {

constexpr qsizetype HexLength = 32;
// Far above one line with the longest file name: anything larger is no list of ours.
constexpr qint64 LargestList = 64 * 1024;

std::optional<QByteArray> Unescaped(QByteArrayView text) {
    QByteArray name;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text[at] != '\\') {
            name += text[at];
            continue;
        }
        if (++at == text.size() || (text[at] != 'n' && text[at] != '\\'))
            return std::nullopt;
        name += text[at] == 'n' ? '\n' : '\\';
    }
    return name;
}

} // namespace

QByteArray LowerHex(const Md5Digest::Bytes& digest) {
    return QByteArray(reinterpret_cast<const char*>(digest.data()), qsizetype(digest.size()))
        .toHex();
}

QByteArray Md5ListLine(const Md5Digest::Bytes& digest, const QByteArray& name) {
    if (!name.contains('\\') && !name.contains('\n'))
        return LowerHex(digest) + "  " + name + '\n';
    QByteArray escaped = name;
    escaped.replace("\\", "\\\\").replace("\n", "\\n");
    return '\\' + LowerHex(digest) + "  " + escaped + '\n';
}

std::optional<ListedDigest> ParseMd5List(const QByteArray& contents) {
    QByteArrayView line(contents);
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.contains('\n'))
        return std::nullopt;
    const bool escaped = line.startsWith('\\');
    if (escaped)
        line = line.sliced(1);
    if (line.size() < HexLength + 3 || line[HexLength] != ' ' ||
        (line[HexLength + 1] != ' ' && line[HexLength + 1] != '*'))
        return std::nullopt;
    const QByteArray hex = line.first(HexLength).toByteArray();
    const QByteArray bytes = QByteArray::fromHex(hex);
    // fromHex skips what is no hex digit; a round trip tells.
    if (bytes.size() != 16 || bytes.toHex() != hex.toLower())
        return std::nullopt;
    const QByteArrayView rest = line.sliced(HexLength + 2);
    const auto name = escaped ? Unescaped(rest) : std::optional(rest.toByteArray());
    if (!name)
        return std::nullopt;
    ListedDigest entry;
    std::copy(bytes.begin(), bytes.end(), entry.digest.begin());
    entry.name = *name;
    return entry;
}

Md5ListRead ReadMd5List(const QByteArray& path) {
    try {
        LockedFile list = LockedFile::OpenShared(path, Streams::Refused, ReadLock::Shared);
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
