#include "window/FileDialog.h"

#include "window/ExistingPath.h"
#include "window/MessageBox.h"
#include "window/ShownName.h"

#include <QFile>
#include <QFileDialog>

namespace FileDialog {

namespace {
std::optional<QString> nextFileName;
std::optional<QString> nextDirectory;

std::optional<QString> Answer(std::optional<QString>& scripted) {
    const QString path = *std::exchange(scripted, std::nullopt);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}
} // namespace

std::optional<QString> PickFile(QWidget* owner, const QString& title, const QString& folder,
                                const QString& filter, const QString& noSuchFile) {
    if (nextFileName)
        return Answer(nextFileName);
    QString start = folder;
    for (;;) {
        // A new dialog for every pick: a kept one's listing of the folder misses files made since.
        const QString file = QFileDialog::getOpenFileName(owner, title, start, filter);
        if (file.isEmpty())
            return std::nullopt;
        if (IsExistingFile(QFile::encodeName(file)))
            return file;
        // GTK's chooser takes a typed name of no file, where Qt's own keeps asking: so do we.
        MessageBox::Show(owner, MessageBox::Kind::Warning,
                         noSuchFile + QLatin1Char('\n') + ShownName(QFile::encodeName(file)));
        start = QFileInfo(file).path();
    }
}

std::optional<QString> PickFolder(QWidget* owner, const QString& title) {
    if (nextDirectory)
        return Answer(nextDirectory);
    const QString folder = QFileDialog::getExistingDirectory(owner, title);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

void SetNextFileName(const QString& path) {
    nextFileName = path;
}

void SetNextDirectory(const QString& path) {
    nextDirectory = path;
}

} // namespace FileDialog
