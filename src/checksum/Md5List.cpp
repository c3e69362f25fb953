/*
 * Writes and reads MD5 lists on top of the line rules in ChecksumLines. ReadMd5List loads a list
 * within the caller's limit into memory, and ParseMd5List turns its readable lines into digests
 * and names. When that gives no entries, the contents decide which fault is reported.
 */
#include "checksum/Md5List.h"

#include "base/CheckedFile.h"
#include "checksum/ChecksumLines.h"

#include <cerrno>

QByteArray Md5ListLine(const Md5Digest::Bytes& digest, const QByteArray& name) {
    return ChecksumLine(DigestHex(digest), name);
}

std::vector<ListedDigest> ParseMd5List(const QByteArrayView& contents) {
    std::vector<ListedDigest> entries;
    // One reader for the whole list: md5sum holds every line to the form its first one takes.
    ChecksumLineReader reader;
    for (qsizetype start = 0; start < contents.size();) {
        qsizetype end = contents.indexOf('\n', start);
        if (end < 0)
            end = contents.size();
        const QByteArray line = contents.sliced(start, end - start).toByteArray();
        // For "a\nb" the lines span 0 to 1 and 2 to 3; start then becomes 4, past the size of 3,
        // so a last line without a line break also ends the loop.
        start = end + 1;
        if (IsPassedOver(line))
            continue;
        const std::optional<ChecksumEntry> read = reader.Read(line);
        if (!read)
            continue;
        // The 32 hex digits of an entry make exactly the 16 bytes of entry.digest; the copy below
        // relies on that length.
        const QByteArray bytes = QByteArray::fromHex(read->hex);
        ListedDigest entry;
        std::copy(bytes.begin(), bytes.end(), entry.digest.begin());
        entry.name = read->name;
        entries.push_back(std::move(entry));
    }
    return entries;
}

Md5ListRead ReadMd5List(const QByteArray& path, qint64 largest) {
    try {
        CheckedFile list = CheckedFile::OpenShared(path, Streams::Refused, ReadLock::Shared);
        if (list.Size() > largest)
            return FileFault::Own(FileStep::None, path, FaultReason::ListTooLarge);
        QByteArray contents(list.Size(), Qt::Uninitialized);
        // The read may give less than Size reported, and the uninitialised tail must not be
        // parsed.
        contents.truncate(list.ReadAt(contents.data(), contents.size(), 0));
        list.Close();
        std::vector<ListedDigest> entries = ParseMd5List(contents);
        if (!entries.empty())
            return entries;
        // A list of comments alone is not blank, so it counts as malformed.
        return FileFault::Own(FileStep::None, path,
                              contents.trimmed().isEmpty() ? FaultReason::ListEmpty
                                                           : FaultReason::ListMalformed);
    } catch (const FileIoError& error) {
        // Only a file that does not exist means no list; other faults go back to the caller.
        if (error.Fault().reason == FaultReason::SystemError && error.Fault().error == ENOENT)
            return NoMd5List{};
        return error.Fault();
    }
}
