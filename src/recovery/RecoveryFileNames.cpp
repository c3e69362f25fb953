#include "recovery/RecoveryFileNames.h"

#include "base/PathParts.h"

#include <algorithm>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace {

const QByteArray Extension = ".par2";

QByteArray WithoutExtension(const QByteArray& indexPath) {
    return indexPath.endsWith(Extension) ? indexPath.chopped(Extension.size()) : indexPath;
}

QByteArray Padded(qint64 number, qsizetype digits) {
    return QByteArray::number(number).rightJustified(digits, '0');
}

bool Exists(const QByteArray& path) {
    struct stat status;
    return ::stat(path.constData(), &status) == 0;
}

} // namespace

std::vector<VolumeFile> VolumeFiles(const QByteArray& indexPath, int count) {
    std::vector<VolumeFile> files;
    int largest = 0;
    for (int first = 0, next = 1; first < count; first += files.back().count, next *= 2) {
        files.push_back({{}, quint32(first), std::min(next, count - first)});
        largest = std::max(largest, files.back().count);
    }
    const QByteArray name = WithoutExtension(indexPath);
    const qsizetype firstDigits = QByteArray::number(count).size();
    const qsizetype countDigits = QByteArray::number(largest).size();
    for (VolumeFile& file : files)
        file.path = name + ".vol" + Padded(file.firstExponent, firstDigits) + "+" +
                    Padded(file.count, countDigits) + Extension;
    return files;
}

std::vector<QByteArray> RecoveryFilesBeside(const QByteArray& indexPath) {
    std::vector<QByteArray> files;
    if (Exists(indexPath))
        files.push_back(indexPath);
    const QByteArray folder = FolderPart(indexPath);
    const QByteArray start = FileNamePart(WithoutExtension(indexPath)) + ".";
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(
        ::opendir(folder.isEmpty() ? "." : folder.constData()), ::closedir);
    if (!listing)
        return files;
    std::vector<QByteArray> others;
    while (const dirent* entry = ::readdir(listing.get())) {
        const QByteArray name(entry->d_name);
        if (name.size() > start.size() + Extension.size() - 1 && name.startsWith(start) &&
            name.endsWith(Extension))
            others.push_back(folder + name);
    }
    std::sort(others.begin(), others.end());
    files.insert(files.end(), others.begin(), others.end());
    return files;
}
