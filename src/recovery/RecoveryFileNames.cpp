/*
 * Works out the names of a set's recovery files from the index's path, both for files to be made
 * and for those already on disk. VolumeFiles only computes names and touches no file;
 * RecoveryFilesBeside lists the folder. Both start from the path without its extension.
 */
#include "recovery/RecoveryFileNames.h"

#include "base/FileFault.h"
#include "base/FolderNames.h"
#include "base/PathParts.h"

#include <algorithm>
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
    // For a count of 10 the files start at 0, 1, 3 and 7 and hold 1, 2, 4 and 3 slices. The last
    // may hold fewer than the one before, so the largest is tracked apart; the names are vol00+1,
    // vol01+2, vol03+4 and vol07+3.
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
    const QByteArray stem = FileNamePart(WithoutExtension(indexPath));
    const QByteArray start = stem + ".";
    const QByteArray indexName = stem + Extension;
    std::vector<QByteArray> others;
    // The pattern also matches files of another set, such as NAME.other.par2; ReadRecoverySet
    // tells sets apart by the ID in their packets.
    const int error = ListFolder(folder, [&](QByteArrayView name) {
        // Not the index itself, which is first already.
        if (name != indexName && name.startsWith(start) && name.endsWith(Extension))
            others.push_back(folder + name.toByteArray());
    });
    if (error != 0)
        throw FileIoError(
            FileFault::System(FileStep::Read, folder.isEmpty() ? "." : folder, error));
    // A folder is listed in no set order. Sorting makes it repeatable which copy of a packet is
    // met first.
    std::sort(others.begin(), others.end());
    files.insert(files.end(), others.begin(), others.end());
    return files;
}
