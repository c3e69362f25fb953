#include "lang/IniReader.h"
#include "lang/LangKeys.h"
#include "lang/LanguageList.h"
#include "lang/QtTranslations.h"
#include "support/TestFiles.h"

#include <QtTest>

// The language files that ship with the program.
class TestLangFiles : public QObject {
    Q_OBJECT
private:
    const QString folder = QStringLiteral(PELLACORN_LANGS_DIR "/");

private slots:
    void theLanguagesShipped() {
        const QStringList names = ListLanguageFiles(folder);
        for (const char* name : {"English", "Deutsch", "Español", "Français", "Italiano",
                                 "Português", "Русский", "简体中文"}) {
            QVERIFY2(names.contains(QString::fromUtf8(name)), name);
        }
    }

    void everyKeyTranslated_data() {
        QTest::addColumn<QString>("name");
        for (const QString& name : ListLanguageFiles(folder))
            QTest::newRow(name.toUtf8().constData()) << name;
    }
    void everyKeyTranslated() {
        QFETCH(QString, name);
        const QByteArray contents = TestFiles::Read(folder + name + ".ini");
        QVERIFY(QUtf8StringView(contents).isValidUtf8());
        const auto text = [&contents](const LangKey::Text& key) {
            return FindIniText(contents, u"Language", QString::fromUtf8(key.key));
        };

        for (const LangKey::Text& key : LangKey::All) {
            const std::optional<QString> translated = text(key);
            QVERIFY2(translated && !translated->trimmed().isEmpty(), key.key);
            if (name == "English")
                QCOMPARE(*translated, QString::fromUtf8(key.builtIn));
            // Every value that the program puts into the text has its place in the translation.
            for (const char* mark : {"%1", "%2", "%3"})
                if (QByteArrayView(key.builtIn).contains(mark))
                    QVERIFY2(translated->contains(QLatin1String(mark)), key.key);
        }
        // Exactly one entry a key, and the locale: a misspelt key would add one and leave its own
        // untranslated.
        const QList<QByteArray> lines = contents.split('\n');
        QCOMPARE(std::count_if(lines.begin(), lines.end(),
                               [](const QByteArray& line) {
                                   return line.contains('=') && !line.startsWith(';');
                               }),
                 qsizetype(LangKey::All.size()) + 1);

        // The locale is the file's own language, and Qt has translations for it.
        const QString locale =
            FindIniText(contents, u"Language", QString::fromUtf8(LangKey::Locale)).value_or("");
        const QString language = QLocale(locale).nativeLanguageName();
        QVERIFY2(!locale.isEmpty() && QLocale(locale).language() != QLocale::C, qPrintable(locale));
        QVERIFY2(name.contains(language, Qt::CaseInsensitive) ||
                     language.contains(name, Qt::CaseInsensitive),
                 qPrintable(locale + " is " + language));
        if (QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm"))
            QVERIFY2(QtTranslations().Use(locale), qPrintable(locale));

        // The buttons compare their caption with the idle text.
        QCOMPARE(text(LangKey::SplitButton), text(LangKey::CMD_SPLIT));
        QCOMPARE(text(LangKey::JoinButton), text(LangKey::CMD_JOIN));
        QVERIFY(text(LangKey::MSG_SELECT_FOLDER)->endsWith("..."));
        QVERIFY(text(LangKey::MSG_SELECT_FILE)->endsWith("..."));
        // The leftover pieces' names go where the text says.
        QVERIFY(text(LangKey::MSG_SPLIT_LEFTOVER)->contains("%1"));
        QVERIFY(text(LangKey::MSG_SPLIT_LEFTOVERS)->contains("%1"));
        QVERIFY(text(LangKey::MSG_SPLIT_LEFTOVERS)->contains("%2"));
    }
};

QTEST_GUILESS_MAIN(TestLangFiles)
#include "tst_LangFiles.moc"
