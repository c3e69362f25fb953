#pragma once

#include <QString>
#include <stdexcept>

// Named string values remembered for the current user, in the settings store of organisation
// "Orbelline", application "Cleftware" (on Linux ~/.config/Orbelline/Cleftware.conf). Every call
// opens the store, does its one operation and closes it again.
//
// A store that exists but cannot be read or parsed counts as one that cannot be reached: it reads
// as holding no values, and a save leaves it untouched rather than overwrite what it holds.

// A value that cannot be read as text, or a save that the store refused.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether a value `name` exists, whatever its type; false when the store cannot be reached.
bool RegValueExists(const QString& name);

// The text of the value `name`; empty when it does not exist or the store cannot be reached.
// Throws SettingsError when the value exists but is no text (a list or a typed value).
QString RegLoadString(const QString& name);

// Stores `value` as the text of `name`, replacing a value of any type, and writes it out at once.
// Does nothing when the store cannot be reached or takes no writes (a read-only file or folder);
// throws SettingsError when a write that should have worked fails (a full disk, for example).
void RegSaveString(const QString& name, const QString& value);
