/*
 * Sends key presses to whichever widget holds the focus and checks where the focus, the current
 * tab, the picked paths and the message boxes end up. Before each data row init() opens the window
 * and waits until it is active, because Press() aims at QApplication::focusWidget(), which is null
 * while no window of the program is active. cleanup() closes the window again after the row.
 */
#include "lang/LangKeys.h"
#include "support/TestFiles.h"
#include "support/WindowFixture.h"
#include "window/FileDialog.h"
#include "window/MessageBox.h"
#include "window/TfrmMain.h"

#include <QDialog>
#include <QtTest>

// The window driven from the keyboard alone.
class TestKeyboard : public QObject, WindowFixture {
    Q_OBJECT

    QTemporaryDir dir;

    // Focus checks compare names so that a mismatch prints readable text; a null widget, meaning
    // that nothing has the focus, gives "nothing".
    static QString Name(const QWidget* widget) { return widget ? widget->objectName() : "nothing"; }
    static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    }

private slots:
    void init() {
        QVERIFY(Open());
        QVERIFY(QTest::qWaitForWindowActive(frm.get()));
    }
    void cleanup() { QVERIFY(Close()); }

    void opensWithTheFocusOnTheTabs() {
        QCOMPARE(QApplication::focusWidget(), frm->pgcMain->tabBar());
    }

    void tabFollowsTheLayout_data() {
        QTest::addColumn<int>("page");
        int page = 0;
        for (const char* name : {"Splitter", "Joiner", "Checksum", "Language", "About"})
            QTest::newRow(name) << page++;
    }
    void tabFollowsTheLayout() {
        QFETCH(int, page);
        frm->pgcMain->setCurrentIndex(page);
        // Everything Tab should reach, by rows from the top and then from the left.
        QList<QWidget*> layout;
        // Widgets on the pages not shown fail isVisibleTo(), and one with a focus proxy is left
        // out because the proxy takes the focus for it.
        for (QWidget* widget : frm->findChildren<QWidget*>())
            if (widget->focusPolicy() & Qt::TabFocus && !widget->focusProxy() &&
                widget->window() == frm.get() && widget->isVisibleTo(frm.get()) &&
                widget->isEnabled())
                layout << widget;
        // Centres put a low and a tall widget of one row at the same height, where their top edges
        // would differ. Pairs compare y first, so a widget at x 300, y 100 comes before one at x
        // 10, y 120.
        const auto place = [this](const QWidget* widget) {
            const QPoint centre = widget->mapTo(frm.get(), widget->rect().center());
            return std::pair(centre.y(), centre.x());
        };
        std::sort(layout.begin(), layout.end(),
                  [&](QWidget* a, QWidget* b) { return place(a) < place(b); });
        QVERIFY(layout.size() > 4);

        layout.constFirst()->setFocus(Qt::TabFocusReason);
        QStringList expected, reached;
        // The first widget already has the focus, so the count starts at 1. With 6 widgets i ends
        // at 6, and 6 % 6 is 0: the last Tab must wrap round to the first widget.
        for (qsizetype i = 1; i <= layout.size(); ++i) {
            expected << Name(layout.at(i % layout.size()));
            Press(Qt::Key_Tab);
            reached << Name(QApplication::focusWidget());
        }
        QCOMPARE(reached, expected);
    }

    void ctrlKeysSwitchTabsFromAnywhere_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("page");
        // Typed as flags, not as the single enum value, since a row's value must have exactly the
        // type of its column.
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        QTest::newRow("Ctrl+Tab, size field") << "txtSize" << int(Qt::Key_Tab) << ctrl << 1;
        // Qt reports Shift+Tab as Key_Backtab. Going back from page 0 of 5 wraps to page 4.
        QTest::newRow("Ctrl+Shift+Tab, size field")
            << "txtSize" << int(Qt::Key_Backtab) << ctrlShift << 4;
        QTest::newRow("Ctrl+PgDn, unit list")
            << "cmbSizeFormat" << int(Qt::Key_PageDown) << ctrl << 1;
        QTest::newRow("Ctrl+PgUp, unit list")
            << "cmbSizeFormat" << int(Qt::Key_PageUp) << ctrl << 4;
        QTest::newRow("Ctrl+Tab, banner link") << "imgTweet" << int(Qt::Key_Tab) << ctrl << 1;
        QTest::newRow("Ctrl+PgUp, tabs") << "tabs" << int(Qt::Key_PageUp) << ctrl << 4;
    }
    void ctrlKeysSwitchTabsFromAnywhere() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, page);
        QWidget* start = focus == "tabs" ? frm->pgcMain->tabBar() : frm->findChild<QWidget*>(focus);
        QVERIFY(start);
        start->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), start);

        Press(key, modifiers);
        QCOMPARE(frm->pgcMain->currentIndex(), page);
        // A combo box acts on page keys that reach it, so an unchanged unit shows that the tabs
        // took the key.
        QCOMPARE(frm->cmbSizeFormat->currentText(), QString("MBs"));
        // Once more, the same way round, from wherever the focus went.
        Press(key, modifiers);
        QCOMPARE(frm->pgcMain->currentIndex(), page == 1 ? 2 : 3);
    }

    void enterAndSpacePressTheFocusedButton_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }
    void enterAndSpacePressTheFocusedButton() {
        QFETCH(int, key);
        const QString file = dir.filePath("data.bin");
        TestFiles::Write(file, "x");
        const QString folder = dir.filePath("out");
        QVERIFY(QDir().mkpath(folder));
        const QList<std::pair<QPushButton*, QLineEdit*>> pickers{
            {frm->cmdSplitBrowse, frm->txtSourceFile},
            {frm->cmdDestinationBrowse, frm->txtSplitDestination},
            {frm->cmdBrowseJoin, frm->txtJoinPath},
            {frm->cmdBrowseJoinFolder, frm->txtJoinDestination},
            {frm->Button1, frm->txtFileChecksum}};
        // The page is shown first, since a hidden button cannot take the focus. Both a file and a
        // folder are prepared, whichever the button asks for; both lie under dir, so one
        // startsWith() check fits either.
        for (const auto& [button, field] : pickers) {
            frm->pgcMain->setCurrentWidget(button->parentWidget());
            button->setFocus(Qt::TabFocusReason);
            field->clear();
            FileDialog::SetNextFileName(file);
            FileDialog::SetNextDirectory(folder);
            Press(key);
            QVERIFY2(field->text().startsWith(dir.path()), qPrintable(Name(button)));
        }

        frm->pgcMain->setCurrentWidget(frm->TabSheet1);
        frm->txtSize->setText("0");
        frm->cmdSplit->setFocus(Qt::TabFocusReason);
        Press(key);
        QCOMPARE(boxes, QStringList{LangKey::MSG_CHUNK_IS_ZERO.builtIn});
    }

    void messageBoxesAnswerEnterAndEscape_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }
    void messageBoxesAnswerEnterAndEscape() {
        QFETCH(int, key);
        MessageBox::SetAnswerer({});
        bool answered = false;
        // Queued before Show() blocks, so it runs inside the dialog's own event loop. If the key
        // leaves the box open, reject() closes it, and the test fails at the last check instead of
        // hanging.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key(key));
            answered = !box->isVisible();
            if (!answered)
                box->reject();
        });
        MessageBox::Show(frm.get(), MessageBox::Kind::Warning, "text");
        QVERIFY(answered);
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_Keyboard.moc"
