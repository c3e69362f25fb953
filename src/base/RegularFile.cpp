/*
 * Sorts a path by what stat finds behind it, links followed, so a link to nothing gives ENOENT.
 */
#include "base/RegularFile.h"

#include <cerrno>
#include <sys/stat.h>

std::optional<FileFault> WhyNotARegularFile(const QByteArray& path) {
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return FileFault::System(FileStep::Open, path, path.isEmpty() ? ENOENT : errno);
    // stat succeeds on a folder, so EISDIR is supplied here, ahead of the broader test that would
    // call it NotARegularFile.
    if (S_ISDIR(info.st_mode))
        return FileFault::System(FileStep::Open, path, EISDIR);
    if (!S_ISREG(info.st_mode))
        return FileFault::Own(FileStep::Open, path, FaultReason::NotARegularFile);
    return std::nullopt;
}
