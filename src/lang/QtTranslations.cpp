#include "lang/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QtTranslations::QtTranslations() = default;

QtTranslations::~QtTranslations() {
    if (translator)
        QCoreApplication::removeTranslator(translator.get());
}

bool QtTranslations::Use(const QString& locale) {
    if (translator) {
        QCoreApplication::removeTranslator(translator.get());
        translator.reset();
    }
    // Through QLocale, so that the text cannot name a file of its own choosing; QLocale takes a
    // text it does not know for the C locale.
    const QLocale wanted(locale);
    if (locale.isEmpty() || wanted.language() == QLocale::C)
        return false;
    auto loaded = std::make_unique<QTranslator>();
    // qtbase holds every text of the widgets and dialogs the window uses.
    if (!loaded->load(wanted, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(loaded.get());
    translator = std::move(loaded);
    return true;
}
