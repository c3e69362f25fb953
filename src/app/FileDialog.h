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

// The next pick answers with this path; an empty path answers as a cancel.
void SetNextFileName(const QString& path);
void SetNextDirectory(const QString& path);

} // namespace FileDialog
