#include "lang/LangKeys.h"
#include "lang/LangText.h"
#include "lang/LanguageList.h"
#include "support/WindowFixture.h"
#include "window/TfrmMain.h"

#include <QAccessible>
#include <QtTest>

namespace {

// A control as a screen reader finds it in the window's accessibility tree.
struct Control {
    QString id;
    QAccessible::Role role;
    QString name;
    bool focusable;
    bool focused;
    bool selected;
    bool enabled;
    bool pressable;
};

bool IsControl(QAccessible::Role role) {
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ProgressBar:
    case QAccessible::Link:
    case QAccessible::PageTab:
        return true;
    default:
        return false;
    }
}

// Text fields and lists are named by the label tied to them: a list's own name is the entry it
// shows, and screen readers on Linux take its purpose from the label.
QString SpokenName(QAccessibleInterface* node) {
    const QAccessible::Role role = node->role();
    if (role != QAccessible::EditableText && role != QAccessible::ComboBox)
        return node->text(QAccessible::Name);
    QStringList labels;
    for (const auto& [label, relation] : node->relations(QAccessible::Label))
        labels << label->text(QAccessible::Name);
    return labels.join(u' ');
}

QString Id(QAccessibleInterface* node) {
    if (const QObject* object = node->object(); object && !object->objectName().isEmpty())
        return object->objectName();
    QAccessibleInterface* parent = node->parent();
    return parent ? QStringLiteral("%1[%2]").arg(Id(parent)).arg(parent->indexOfChild(node))
                  : QStringLiteral("?");
}

void Walk(QAccessibleInterface* node, QList<Control>& found) {
    const QAccessible::State state = node->state();
    const auto* widget = qobject_cast<const QWidget*>(node->object());
    // A screen reader never meets the other tabs; it does list the tab bar's scroll buttons,
    // hidden while the tabs fit.
    if (widget && widget->isHidden() && !qobject_cast<const QTabBar*>(widget->parentWidget()))
        return;
    const QAccessibleActionInterface* actions = node->actionInterface();
    found << Control{
        Id(node),
        node->role(),
        SpokenName(node),
        bool(state.focusable),
        bool(state.focused),
        bool(state.selected),
        !state.disabled,
        actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction())};
    // A list's entries belong to the list.
    if (node->role() == QAccessible::ComboBox)
        return;
    for (int i = 0; i < node->childCount(); ++i)
        if (QAccessibleInterface* child = node->child(i))
            Walk(child, found);
}

bool SaysSomething(const QString& name) {
    return std::any_of(name.begin(), name.end(), [](QChar c) { return c.isLetter(); });
}

} // namespace

class TestAccessibility : public QObject, WindowFixture {
    Q_OBJECT

    // Every tab in turn, as the user shows them.
    QList<Control> WalkWindow() {
        QMap<QString, Control> found;
        for (int tab = 0; tab < frm->pgcMain->count(); ++tab) {
            frm->pgcMain->setCurrentIndex(tab);
            QList<Control> shown;
            Walk(QAccessible::queryAccessibleInterface(frm.get()), shown);
            for (const Control& control : shown)
                found.insert(control.id, control);
        }
        frm->pgcMain->setCurrentIndex(0);
        return found.values();
    }

private slots:
    void initTestCase() { SetAppFolderForTesting(QStringLiteral(PELLACORN_SOURCE_DIR "/")); }
    void init() { QVERIFY(Open()); }
    void cleanup() {
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(" | ")));
        QVERIFY(Close());
    }

    void everyControlIsNamedInTheWindowsLanguage_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QStringLiteral("Русский") << QStringLiteral("English");
        QTest::newRow("Русский") << QStringLiteral("English") << QStringLiteral("Русский");
    }
    void everyControlIsNamedInTheWindowsLanguage() {
        QFETCH(QString, before);
        QFETCH(QString, language);
        frm->cbLang->setCurrentText(before);
        QCOMPARE(frm->cbLang->currentText(), before);
        QHash<QString, QString> earlier;
        for (const Control& control : WalkWindow())
            earlier.insert(control.id, control.name);
        frm->cbLang->setCurrentText(language);
        QCOMPARE(frm->cbLang->currentText(), language);

        // The window is a frame named by its title, as other programs' windows are.
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(frm.get());
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QString("Pellacorn v1.6"));

        QStringList faults;
        QStringList walked;
        int tabs = 0;
        for (const Control& control : WalkWindow()) {
            const bool isControl = IsControl(control.role) ||
                                   (control.focusable && control.role != QAccessible::PageTabList);
            if (isControl || control.role == QAccessible::Graphic) {
                walked << control.id;
                tabs += control.role == QAccessible::PageTab;
                if (!SaysSomething(control.name))
                    faults << QStringLiteral("%1 is named '%2'").arg(control.id, control.name);
                // The web address is the same in every language.
                else if (control.name == earlier.value(control.id) && control.id != "Label3")
                    faults << QStringLiteral("%1 keeps '%2' from %3")
                                  .arg(control.id, control.name, before);
            }
            // What can be pressed or reached with Tab, and is no field, list or tab, says how to
            // press it.
            const bool pressed =
                control.role == QAccessible::Button || control.role == QAccessible::Link ||
                (control.focusable &&
                 (control.role == QAccessible::Graphic || control.role == QAccessible::StaticText));
            if (pressed && control.enabled && !control.pressable)
                faults << control.id + " has no press action";
        }
        // The walk reached every control of every tab; the tab bar is checked through its tabs.
        for (const QWidget* widget : frm->findChildren<QWidget*>()) {
            const bool takesFocus = widget->focusPolicy() & Qt::TabFocus && !widget->focusProxy();
            if ((takesFocus || qobject_cast<const QProgressBar*>(widget)) &&
                widget->window() == frm.get() && !widget->isHidden() &&
                !qobject_cast<const QTabBar*>(widget) && !walked.contains(widget->objectName()))
                faults << widget->objectName() + " is not in the tree";
        }
        QCOMPARE(tabs, frm->pgcMain->count());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // One object at a time says it has the focus: the current tab while the tab list has it, a
    // field once the field has it; no container beside them. The current tab alone is selected.
    void theFocusAndTheSelectionAreReportedWhereTheyAre() {
        // A headless Weston has no seat: there, no widget ever takes the keyboard focus.
        if (!QTest::qWaitForWindowActive(frm.get()) || !QApplication::focusWidget())
            QSKIP("no widget takes the keyboard focus on this platform");
        QCOMPARE(QApplication::focusWidget(), frm->pgcMain->tabBar());
        QAccessibleInterface* tabList =
            QAccessible::queryAccessibleInterface(frm->pgcMain->tabBar());
        QCOMPARE(tabList->role(), QAccessible::PageTabList);
        const auto reported = [this] {
            QList<Control> shown;
            Walk(QAccessible::queryAccessibleInterface(frm.get()), shown);
            QStringList focused, selected;
            for (const Control& control : shown) {
                if (control.focused)
                    focused << control.id;
                if (control.selected)
                    selected << control.id;
            }
            return std::pair{focused, selected};
        };
        const QString first = Id(tabList->child(0));
        const QString second = Id(tabList->child(1));
        QVERIFY(tabList->child(1)->state().selectable);
        QCOMPARE(reported(), std::pair(QStringList{first}, QStringList{first}));

        frm->pgcMain->setCurrentIndex(1);
        QCOMPARE(reported(), std::pair(QStringList{second}, QStringList{second}));

        frm->txtJoinPath->setFocus();
        QCOMPARE(QApplication::focusWidget(), frm->txtJoinPath);
        QCOMPARE(reported(), std::pair(QStringList{"txtJoinPath"}, QStringList{second}));
    }

    // Speech input finds a control by the words it shows: the banner's links, whose words are
    // drawn in their pictures, are named by those words first.
    void bannerLinksAreNamedByTheirWordsFirst_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << QStringLiteral("English");
        QTest::newRow("Deutsch") << QStringLiteral("Deutsch");
    }
    void bannerLinksAreNamedByTheirWordsFirst() {
        QFETCH(QString, language);
        frm->cbLang->setCurrentText(language);
        QCOMPARE(frm->cbLang->currentText(), language);
        for (const auto& [link, word, hint] :
             {std::tuple{frm->imgFacebookLike, "Like", LangKey::FacebookHint},
              std::tuple{frm->imgTweet, "Follow", LangKey::TweetHint},
              std::tuple{frm->imgDonate, "Donate", LangKey::DonateHint}}) {
            const QString name =
                QAccessible::queryAccessibleInterface(link)->text(QAccessible::Name);
            QVERIFY2(name.startsWith(QLatin1String(word)), qPrintable(name));
            // What the link leads to follows, in the window's language.
            QVERIFY2(name.endsWith(GetLangText(hint)), qPrintable(name));
        }
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_Accessibility.moc"
