#include "window/DecorativePicture.h"

#include <QAccessibleWidget>

namespace {

QAccessibleInterface* DecorationInterface(const QString& className, QObject* object) {
    if (className == QLatin1String(DecorativePicture::staticMetaObject.className()))
        return new QAccessibleWidget(static_cast<DecorativePicture*>(object),
                                     QAccessible::Whitespace);
    return nullptr;
}

} // namespace

DecorativePicture::DecorativePicture(QWidget* parent)
    : QLabel(parent) {
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(DecorationInterface);
        return true;
    }();
}
