#include "lang/LanguageList.h"

#include "base/PathParts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

QString appFolderForTesting;

// The language files' own names in `folder`, in the listing order.
QStringList LanguageFileNames(const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return {};
    // Name filters ignore letter case unless asked otherwise; System takes in broken links,
    // FIFOs and the like, which are no folders either.
    QStringList files = QDir(folder).entryList({QStringLiteral("*.ini")},
                                               QDir::Files | QDir::Hidden | QDir::System);
    // Case-blind first, so that "deutsch" does not sort after "Zulu"; ties keep a fixed order.
    std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        const int blind = QString::compare(a, b, Qt::CaseInsensitive);
        return blind != 0 ? blind < 0 : a < b;
    });
    return files;
}

} // namespace

QString GetAppFolder() {
    if (!appFolderForTesting.isEmpty())
        return appFolderForTesting;
    return QCoreApplication::applicationDirPath() + u'/';
}

void SetAppFolderForTesting(const QString& folder) {
    appFolderForTesting = folder;
}

QString LanguageFolder() {
    return GetAppFolder() + QStringLiteral("Langs/");
}

QString FileNameWithoutExt(const QString& path) {
    const QString name = FileNamePart(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.first(dot);
}

QStringList ListLanguageFiles(const QString& folder) {
    QStringList names = LanguageFileNames(folder);
    for (QString& name : names)
        name = FileNameWithoutExt(name);
    return names;
}

int StartLanguageIndex(const QStringList& names, const QString& remembered) {
    const QString wanted = remembered.isEmpty() ? QStringLiteral("English") : remembered;
    return int(names.lastIndexOf(wanted));
}

QString LanguageFilePath(const QString& name) {
    const QString folder = LanguageFolder();
    const QString exact = name + QStringLiteral(".ini");
    const QStringList files = LanguageFileNames(folder);
    if (!files.contains(exact)) {
        const auto other = std::find_if(files.begin(), files.end(), [&name](const QString& file) {
            return FileNameWithoutExt(file) == name;
        });
        if (other != files.end())
            return folder + *other;
    }
    return folder + exact;
}
