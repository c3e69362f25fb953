/*
 * Holds the language file's path behind a mutex and answers lookups from it. The lock covers only
 * the copy of the path, so a slow read of the file does not hold up SetLangFile.
 */
#include "lang/LangText.h"

#include "lang/IniReader.h"

#include <exception>
#include <mutex>

namespace {
std::mutex langFileMutex;
QString langFile;
} // namespace

QString LangFile() {
    std::lock_guard lock(langFileMutex);
    return langFile;
}

void SetLangFile(const QString& path) {
    std::lock_guard lock(langFileMutex);
    langFile = path;
}

QString GetLangText(const QString& key, const QString& defaultText) {
    try {
        return ReadIniText(LangFile(), u"Language", key).value_or(defaultText);
    } catch (const std::exception&) {
        return defaultText; // out of memory while reading: the built-in text still serves
    }
}

QString GetLangText(const LangKey::Text& text) {
    return GetLangText(QString::fromUtf8(text.key), QString::fromUtf8(text.builtIn));
}

QString LangLocale() {
    // trimmed() also drops blanks that stood inside quotes, which ReadIniText keeps.
    return GetLangText(QString::fromUtf8(LangKey::Locale), QString()).trimmed();
}
