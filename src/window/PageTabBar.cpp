/*
 * Describes the tab bar to screen readers as a list holding one accessible object per tab,
 * followed by the scroll buttons. The constructor installs MakeTabList as the factory for the
 * bar's interface; AccessibleTabList then makes an AccessibleTab when its index is first asked for
 * and keeps the id for later calls. A tab holds just the bar and an index, and reads caption,
 * selection and focus from the bar at each call. The list disclaims the focus while a tab is
 * current, and focusInEvent announces it for that tab instead.
 */
#include "window/PageTabBar.h"

#include "window/AccessibleFactory.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace {

// The scroll buttons that Qt gives a tab bar, hidden while every tab fits.
QList<QWidget*> ScrollButtons(const QTabBar& bar) {
    QList<QWidget*> buttons;
    // Left before right: this order fixes the buttons' places among the list's children.
    for (const char* name : {"ScrollLeftButton", "ScrollRightButton"})
        if (auto* button = bar.findChild<QWidget*>(QLatin1String(name)))
            buttons << button;
    return buttons;
}

// One tab: selected while its page shows, and focused only while the tab list has the focus.
class AccessibleTab : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    AccessibleTab(QTabBar* bar, int index)
        : bar(bar)
        , index(index) {}

    int Index() const { return index; }

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The void pointer must carry the address of the action base itself, which with two bases
        // need not be the object's own.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    // The list keeps a tab's interface after the tab is removed, so the index is checked against
    // the present count; the QPointer turns null with the bar.
    bool isValid() const override { return bar && index < bar->count(); }
    QObject* object() const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override {
        if (!isValid()) {
            QAccessible::State invalid;
            invalid.invalid = true;
            return invalid;
        }
        // Starts from the list's state, so that a disabled or hidden bar shows in its tabs; the
        // focus is set anew below, since the list disclaims its own.
        QAccessible::State state = parent()->state();
        state.selectable = true;
        state.selected = index == bar->currentIndex();
        state.focused = state.selected && bar->hasFocus();
        return state;
    }
    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect tab = bar->tabRect(index);
        return {bar->mapToGlobal(tab.topLeft()), tab.size()};
    }
    QString text(QAccessible::Text t) const override {
        if (!isValid() || t != QAccessible::Name)
            return {};
        const QString name = bar->accessibleTabName(index);
        // Captions may be padded with blanks for the look, which are not to be read out.
        return name.isEmpty() ? bar->tabText(index).trimmed() : name;
    }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(bar.data());
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (isValid() && action == pressAction())
            bar->setCurrentIndex(index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QTabBar> bar;
    int index;
};

// The tab list: a page tab list whose children are its tabs and then its scroll buttons. It leaves
// the focus to its current tab, so that one object at a time says it has the focus.
class AccessibleTabList : public QAccessibleWidget {
public:
    explicit AccessibleTabList(QTabBar* bar)
        : QAccessibleWidget(bar, QAccessible::PageTabList) {}
    ~AccessibleTabList() override {
        // The tabs have no QObject whose end would take them out of Qt's registry, so the list
        // that registered them deletes them.
        for (const QAccessible::Id id : std::as_const(tabs))
            QAccessible::deleteAccessibleInterface(id);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        // With no current tab there is no child to hold the focus, so the list keeps it.
        state.focused = state.focused && Bar()->currentIndex() < 0;
        return state;
    }
    QAccessibleInterface* focusChild() const override {
        return Bar()->hasFocus() ? child(Bar()->currentIndex()) : nullptr;
    }
    int childCount() const override { return Bar()->count() + int(ScrollButtons(*Bar()).size()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0)
            return nullptr;
        if (index < Bar()->count()) {
            // An index not asked for before gives id 0; a known one leads back to the same object.
            if (const QAccessible::Id id = tabs.value(index))
                return QAccessible::accessibleInterface(id);
            auto* tab = new AccessibleTab(Bar(), index);
            tabs.insert(index, QAccessible::registerAccessibleInterface(tab));
            return tab;
        }
        const QList<QWidget*> buttons = ScrollButtons(*Bar());
        // With 5 tabs and both buttons, index 6 gives button 1, the right one, and index 7 gives
        // none.
        const int button = index - Bar()->count();
        return button < buttons.size() ? QAccessible::queryAccessibleInterface(buttons[button])
                                       : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child)
            return -1;
        // The cast holds only for a tab of this list, hence the checks of role and parent first.
        if (child->role() == QAccessible::PageTab && child->parent() == this)
            return static_cast<const AccessibleTab*>(child)->Index();
        const int button = int(ScrollButtons(*Bar()).indexOf(child->object()));
        return button < 0 ? -1 : Bar()->count() + button;
    }

private:
    QTabBar* Bar() const { return static_cast<QTabBar*>(widget()); }

    mutable QHash<int, QAccessible::Id> tabs;
};

QAccessibleInterface* MakeTabList(PageTabBar* bar) {
    return new AccessibleTabList(bar);
}

} // namespace

PageTabBar::PageTabBar(QWidget* parent)
    : QTabBar(parent) {
    InstallAccessibleFactory<PageTabBar, MakeTabList>();
}

QSize PageTabBar::tabSizeHint(int index) const {
    return {QTabBar::tabSizeHint(index).width(), TabHeight};
}

void PageTabBar::focusInEvent(QFocusEvent* event) {
    QTabBar::focusInEvent(event);
    // The focus that the tab list takes is the current tab's; screen readers follow it there.
    if (QAccessible::isActive() && currentIndex() >= 0) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        // Tabs come first among the list's children, so a tab's index is also its child index.
        focus.setChild(currentIndex());
        QAccessible::updateAccessibility(&focus);
    }
}
