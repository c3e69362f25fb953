/*
 * Writes a checksum list line by line at a running offset, on a file held open until Finish or
 * Remove closes it.
 */
#include "jobs/SetListWriter.h"

#include "checksum/Md5List.h"

#include <cerrno>
#include <unistd.h>

SetListWriter::SetListWriter(CheckedFile list)
    : list(std::move(list)) {
    this->list.Sync();
}

void SetListWriter::AddPiece(const QByteArray& name, const Md5Digest::Bytes& digest) {
    const QByteArray line = Md5ListLine(digest, name);
    // The offset moves only once the write has returned, so it stays put when WriteAt throws.
    list.WriteAt(line.constData(), line.size(), end);
    end += line.size();
}

void SetListWriter::Finish(const QByteArray& name, const Md5Digest::Bytes& digest) {
    AddPiece(name, digest);
    list.Close();
}

// A list already gone counts as removed; any other error throws before the close.
void SetListWriter::Remove() {
    // Removed while it is held, so that no join reads it in between.
    if (::unlink(list.Path().constData()) != 0 && errno != ENOENT)
        throw FileIoError(FileFault::System(FileStep::Remove, list.Path(), errno));
    list.Close();
}
