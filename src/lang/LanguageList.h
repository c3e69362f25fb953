#pragma once

#include <QString>
#include <QStringList>

// The folder of the running program's executable, with a trailing "/". Needs the application
// object.
QString GetAppFolder();

// Makes GetAppFolder() give `folder` instead, so that tests can lay out a program folder of their
// own; the empty text gives back the real one. Window thread only, as GetAppFolder().
void SetAppFolderForTesting(const QString& folder);

// The folder of the language files: the program folder followed by "Langs/".
QString LanguageFolder();

// The file name part of `path` (everything after its last "/") without its last extension: from
// the last "." of that part on, everything goes; a part without "." stays as it is.
QString FileNameWithoutExt(const QString& path);

// The language names found in `folder`: one per entry that is not a folder and whose name ends in
// ".ini" in any letter case, hidden ones included, sorted by name. Empty when `folder` is not an
// existing folder; never throws.
QStringList ListLanguageFiles(const QString& folder);

// The index into `names` to select at start-up: the last name equal to `remembered`, exactly and
// with case, or to "English" when `remembered` is empty; -1 when no name is equal.
int StartLanguageIndex(const QStringList& names, const QString& remembered);

// The file to read for the language `name`: LanguageFolder() + name + ".ini" when that file is
// listed, else the listed file whose suffix is ".ini" in other letter case (English.INI), else
// LanguageFolder() + name + ".ini" all the same.
QString LanguageFilePath(const QString& name);
