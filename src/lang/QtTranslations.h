#pragma once

#include <QString>
#include <memory>

class QTranslator;

// Qt's own texts, such as the labels and buttons of its dialogs and message boxes and the menus of
// its edits, in one locale at a time, from the translations that the system keeps for Qt.
class QtTranslations {
public:
    QtTranslations();
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // Puts Qt's translations for `locale` (such as "de" or "pt_BR") in place of those used so
    // far. The empty text, a text that names no locale, or a locale for which the system has no
    // translations leaves Qt's built-in English. Returns whether translations were loaded. Needs
    // the application object; on its thread only.
    bool Use(const QString& locale);

private:
    std::unique_ptr<QTranslator> translator;
};
