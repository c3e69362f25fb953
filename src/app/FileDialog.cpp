/*
 * Answers each pick from a path scripted beforehand when there is one, and otherwise from a real
 * Qt dialog; a cancel and an empty path both come back as nothing.
 */
#include "FileDialog.h"

#include <QFileDialog>

namespace FileDialog {

namespace {
std::optional<QString> nextFileName;
std::optional<QString> nextDirectory;

// Empties the slot as it reads it, so one scripted path answers one pick. The slot must be filled,
// which both callers check first.
std::optional<QString> Answer(std::optional<QString>& scripted) {
    const QString path = *std::exchange(scripted, std::nullopt);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}
} // namespace

std::optional<QString> PickFile(QFileDialog& dialog, const QString& title, const QString& filter) {
    dialog.setWindowTitle(title);
    dialog.setNameFilter(filter);
    if (nextFileName)
        return Answer(nextFileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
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
