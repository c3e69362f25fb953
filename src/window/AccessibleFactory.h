#pragma once

#include <QAccessible>
#include <QString>

// How screen readers meet every widget of class `Widget`: through the interface that `Make`
// returns for it. Qt asks each installed factory by the widget's class name.
template <typename Widget, QAccessibleInterface* (*Make)(Widget*)>
QAccessibleInterface* AccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(Widget::staticMetaObject.className()))
        return Make(static_cast<Widget*>(object));
    return nullptr;
}

// Installs that factory, once for the program however many such widgets it makes.
template <typename Widget, QAccessibleInterface* (*Make)(Widget*)> void InstallAccessibleFactory() {
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(AccessibleFactory<Widget, Make>);
        return true;
    }();
}
