#include "jobs/JoinedFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

// The path that `path` leads to once every link is followed; the path itself when it leads
// nowhere that can be named.
QByteArray FollowedPath(const QByteArray& path) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.constData(), nullptr),
                                                           &std::free);
    return real ? QByteArray(real.get()) : path;
}

} // namespace

JoinedFile::Parts JoinedFile::Open(const QByteArray& path) {
    std::optional<LockedFile> existing = LockedFile::OpenExistingForWriting(path);
    if (!existing)
        return {LockedFile::CreateForWriting(path), std::nullopt};
    // A device such as /dev/null is written as it is.
    if (!existing->IsRegular())
        return {std::move(*existing), std::nullopt};
    const QByteArray finalPath = FollowedPath(path);
    auto hidden = LockedFile::CreateHiddenBeside(finalPath, path);
    if (!hidden) {
        // A folder that takes no new file from this user, around a file that can be written.
        existing->Truncate();
        return {std::move(*existing), std::nullopt};
    }
    auto& [file, hiddenPath] = *hidden;
    return {std::move(file), Replacement{std::move(*existing), hiddenPath, finalPath}};
}

JoinedFile::JoinedFile(const QByteArray& path)
    : JoinedFile(Open(path)) {}

JoinedFile::JoinedFile(Parts parts)
    : output(std::move(parts.output))
    , replacement(std::move(parts.replacement)) {}

JoinedFile::~JoinedFile() {
    if (replacement)
        ::unlink(replacement->hiddenPath.constData());
}

void JoinedFile::Finish() {
    if (!replacement) {
        output.Close();
        return;
    }
    // On the disk before it takes the old file's place: a crash must leave one whole file or
    // the other, never an empty one under the old name.
    output.SetPermissions(replacement->old.Permissions());
    output.Sync();
    output.Close();
    if (::rename(replacement->hiddenPath.constData(), replacement->finalPath.constData()) != 0)
        throw FileIoError(FileFault::System(FileStep::Replace, output.Path(), errno));
    replacement.reset();
}
