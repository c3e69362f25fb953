#pragma once

#include <QString>
#include <optional>

class QWidget;

// The window's pickers. Tests script the user's answer in advance instead of showing a dialog.
namespace FileDialog {

// The chosen file's full path, or nothing when the user cancels. Only an existing file can be
// chosen: a name of no file is refused with `noSuchFile` and the path, and asked for again. The
// dialog opens in `folder` when one is given.
std::optional<QString> PickFile(QWidget* owner, const QString& title, const QString& folder,
                                const QString& filter, const QString& noSuchFile);
// The chosen folder as the dialog gives it, or nothing when the user cancels.
std::optional<QString> PickFolder(QWidget* owner, const QString& title);

// The window's open-file dialog, which the tabs' pickers share: each pick gives its title, filter
// and folder, and opens a fresh dialog owned by the window.
class OpenDialog {
public:
    explicit OpenDialog(QWidget& owner)
        : owner(owner) {}
    // As PickFile, for the window.
    std::optional<QString> Pick(const QString& title, const QString& folder, const QString& filter,
                                const QString& noSuchFile) const {
        return PickFile(&owner, title, folder, filter, noSuchFile);
    }

private:
    QWidget& owner;
};

// The next pick answers with this path; an empty path answers as a cancel.
void SetNextFileName(const QString& path);
void SetNextDirectory(const QString& path);

} // namespace FileDialog
