/*
 * Walks a folder with opendir and readdir and hands its names to a callback, giving back 0 or an
 * errno value.
 */
#include "base/FolderNames.h"

#include <cerrno>
#include <dirent.h>
#include <memory>

int ListFolder(const QByteArray& folder, const std::function<void(QByteArrayView name)>& each) {
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(
        ::opendir(folder.isEmpty() ? "." : folder.constData()), ::closedir);
    if (!listing)
        return errno;
    for (;;) {
        // readdir ends a listing and fails alike, but for errno.
        errno = 0;
        const dirent* entry = ::readdir(listing.get());
        if (entry == nullptr)
            return errno;
        // The view points into readdir's own entry, which the next readdir may overwrite, so
        // `each` must copy a name it wants to keep.
        each(QByteArrayView(entry->d_name));
    }
}
