/*
 * The constructor installs a factory that gives these pictures a plain widget interface with the
 * whitespace role in place of QLabel's own.
 */
#include "window/DecorativePicture.h"

#include "window/AccessibleFactory.h"

#include <QAccessibleWidget>

namespace {

QAccessibleInterface* MakeDecoration(DecorativePicture* picture) {
    return new QAccessibleWidget(picture, QAccessible::Whitespace);
}

} // namespace

DecorativePicture::DecorativePicture(QWidget* parent)
    : QLabel(parent) {
    InstallAccessibleFactory<DecorativePicture, MakeDecoration>();
}
