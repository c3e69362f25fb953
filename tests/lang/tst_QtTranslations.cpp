/*
 * Checks that choosing a locale installs Qt's own translations for it, that the next choice
 * replaces them and that they go with the object that installed them. One button text of Qt,
 * looked up through the application, shows which translation is in force.
 */
#include "lang/QtTranslations.h"

#include <QtTest>

// Qt's own texts in the locale a language file names.
class TestQtTranslations : public QObject {
    Q_OBJECT

    static QString CancelButton() {
        // Without a translation for it, translate returns the source text, so "Cancel" means that
        // none is installed.
        return QCoreApplication::translate("QPlatformTheme", "Cancel");
    }

private slots:
    void initTestCase() {
        // A skip in initTestCase skips the tests of the whole class.
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm"))
            QSKIP("Qt's translations are not installed (qt6-translations-l10n)");
    }

    void eachChoiceReplacesTheOneBefore_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("Russian") << "ru" << true << "Отмена";
        // No file exists for Austria, so the German one has to serve.
        QTest::newRow("a country Qt has no file for") << "de_AT" << true << "Abbrechen";
        QTest::newRow("written with a dash") << "pt-BR" << true << "Cancelar";
        QTest::newRow("no locale named") << "" << false << "Cancel";
        QTest::newRow("a locale Qt has no translations for") << "eo" << false << "Cancel";
        QTest::newRow("no locale at all") << "Klingon" << false << "Cancel";
        QTest::newRow("a path") << "../translations/qtbase_de" << false << "Cancel";
    }
    void eachChoiceReplacesTheOneBefore() {
        QFETCH(QString, locale);
        QFETCH(bool, loaded);
        QFETCH(QString, cancel);
        QtTranslations translations;
        // German comes first, so that a choice which fails but leaves the old translation
        // installed shows as "Abbrechen" where "Cancel" is expected.
        QVERIFY(translations.Use("de"));
        QCOMPARE(CancelButton(), QString("Abbrechen"));

        QCOMPARE(translations.Use(locale), loaded);
        QCOMPARE(CancelButton(), cancel);
    }

    void goneWithTheirOwner() {
        {
            QtTranslations translations;
            QVERIFY(translations.Use("fr"));
            QCOMPARE(CancelButton(), QString("Annuler"));
        }
        QCOMPARE(CancelButton(), QString("Cancel"));
    }
};

QTEST_GUILESS_MAIN(TestQtTranslations)
#include "tst_QtTranslations.moc"
