#include "lang/LangKeys.h"
#include "lang/LanguageList.h"
#include "support/TestFiles.h"
#include "support/WindowFixture.h"
#include "window/TfrmMain.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSettings>
#include <QtTest>

// The file pickers as the user meets them: real dialogs, answered by typing a name and Enter.
class TestFilePickers : public QObject, WindowFixture {
    Q_OBJECT

    struct Seen {
        QString title;
        QStringList filters;
        QString chosenFilter;
        QString folder;
    };

    // Clicks `button` and, in the dialog it opens, types `name` into the name field as it comes
    // and presses Enter. A dialog that stays open, with or without Qt's "file not found"
    // box, is cancelled, so that the pick ends.
    Seen PickByTyping(QAbstractButton* button, const QString& name) {
        Seen seen;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            seen = {dialog->windowTitle(), dialog->nameFilters(), dialog->selectedNameFilter(),
                    dialog->directory().absolutePath()};
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit);
            QTest::keyClicks(edit, name);
            QTimer::singleShot(0, this, &TestFilePickers::DismissMessageBox);
            QTest::keyClick(edit, Qt::Key_Return);
            if (dialog->isVisible())
                dialog->reject();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        return seen;
    }

    // Answers the message box in front, if any; true when there was one.
    static bool DismissMessageBox() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box)
            box->accept();
        return box != nullptr;
    }

private slots:
    void initTestCase() {
        // Qt's own dialog, whatever the desktop would offer, so that the test can type into it.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }
    void init() { QVERIFY(Open()); }
    void cleanup() {
        QVERIFY2(boxes.isEmpty(), qPrintable("unexpected message: " + boxes.join(" | ")));
        QVERIFY(Close());
    }

    void fileMadeAfterAPickIsFoundByItsTypedName_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("filters"); // the first of them chosen at first
        QTest::addColumn<QString>("suffix");
        QTest::newRow("Splitter") << "cmdSplitBrowse"
                                  << "txtSourceFile" << QStringList{"All files (*)"} << "";
        QTest::newRow("Joiner") << "cmdBrowseJoin"
                                << "txtJoinPath"
                                << QStringList{"All files (*.001)", "All files (*)"} << ".001";
        QTest::newRow("Checksum") << "Button1"
                                  << "txtFileChecksum" << QStringList{"All files (*)"} << "";
    }
    void fileMadeAfterAPickIsFoundByItsTypedName() {
        QFETCH(QString, button);
        QFETCH(QString, field);
        QFETCH(QStringList, filters);
        QFETCH(QString, suffix);
        auto* browse = frm->findChild<QAbstractButton*>(button);
        auto* path = frm->findChild<QLineEdit*>(field);
        QVERIFY(browse && path);
        frm->pgcMain->setCurrentWidget(browse->parentWidget());
        QTemporaryDir dir;
        const QString first = dir.filePath("first.bin" + suffix);
        TestFiles::Write(first, "1");
        // The field already names a file in `dir`: the dialog must open there.
        path->setText(dir.filePath("earlier.bin" + suffix));

        const Seen firstPick = PickByTyping(browse, QFileInfo(first).fileName());
        QCOMPARE(firstPick.title, QString(LangKey::MSG_SELECT_FILE.builtIn));
        QCOMPARE(firstPick.filters, filters);
        QCOMPARE(firstPick.chosenFilter, filters.constFirst());
        QCOMPARE(firstPick.folder, dir.path());
        QCOMPARE(path->text(), first);
        // A checksum runs from the pick, and the button takes no file until it has ended.
        QTRY_VERIFY(browse->isEnabled());

        // Another program saves a file into the folder between the two picks.
        const QString second = dir.filePath("second.bin" + suffix);
        TestFiles::Write(second, "2");
        const Seen secondPick = PickByTyping(browse, QFileInfo(second).fileName());
        QCOMPARE(secondPick.folder, dir.path());
        QCOMPARE(path->text(), second);
    }

    void qtsOwnDialogSpeaksTheWindowsLanguage() {
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_de.qm"))
            QSKIP("Qt's translations are not installed (qt6-translations-l10n)");
        // A window that lists the shipped language files; the choice is forgotten afterwards.
        SetAppFolderForTesting(QStringLiteral(PELLACORN_SOURCE_DIR "/"));
        const auto forget = qScopeGuard([] {
            SetAppFolderForTesting({});
            QSettings(QStringLiteral("Orbelline"), QStringLiteral("Cleftware")).remove("Lang");
        });
        QVERIFY(Open());

        for (const auto& [language, cancel, lookIn] :
             {std::tuple{"Deutsch", "Abbrechen", "Suchen in:"},
              std::tuple{"English", "Cancel", "Look in:"}}) {
            frm->cbLang->setCurrentText(language);
            QCOMPARE(frm->cbLang->currentText(), QString(language));
            QStringList seen;
            QTimer::singleShot(0, this, [&] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                auto* buttons = dialog->findChild<QDialogButtonBox*>();
                auto* label = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"));
                QVERIFY(buttons && label);
                seen << buttons->button(QDialogButtonBox::Cancel)->text() << label->text();
                dialog->reject();
            });
            QTest::mouseClick(frm->cmdSplitBrowse, Qt::LeftButton);
            QCOMPARE(seen, (QStringList{cancel, lookIn}));
        }
    }

    void typedNameOfNoFileKeepsTheDialogOpenAndTheFieldAsItWas() {
        QTemporaryDir dir;
        frm->txtSourceFile->setText(dir.filePath("kept.bin"));
        bool warned = false;
        QString stillOpenWith;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(edit);
            QTest::keyClicks(edit, "absent.bin");
            // Enter brings up Qt's "file not found" box in front of the dialog.
            QTimer::singleShot(0, this, [&] { warned = DismissMessageBox(); });
            QTest::keyClick(edit, Qt::Key_Return);
            if (dialog->isVisible())
                stillOpenWith = edit->text();
            dialog->reject();
        });
        QTest::mouseClick(frm->cmdSplitBrowse, Qt::LeftButton);
        QVERIFY(warned);
        QCOMPARE(stillOpenWith, QString("absent.bin"));
        QCOMPARE(frm->txtSourceFile->text(), dir.filePath("kept.bin"));
        QCOMPARE(frm->txtSplitDestination->text(), QString());
    }
};

QTEST_MAIN(TestFilePickers)
#include "tst_FilePickers.moc"
