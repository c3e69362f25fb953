#pragma once

#include "lang/LangKeys.h"

#include <QString>

// The current language file; empty until a language is chosen. Safe to read and set from any
// thread: a reader always gets a whole path, the old one or the new one.
QString LangFile();
void SetLangFile(const QString& path);

// The text of `key` in the section "Language" of the current language file: the entry's text even
// when it is empty, `defaultText` when there is no such file, section or entry, or when the file
// cannot be read. Reads the file afresh at every call, from any thread, and never throws.
QString GetLangText(const QString& key, const QString& defaultText);

// The same, for an entry of the key table.
QString GetLangText(const LangKey::Text& text);

// The locale that the current language file names in its entry LangKey::Locale, such as "de" or
// "pt_BR", for the texts that Qt itself shows; empty when it names none or there is no such file.
QString LangLocale();
