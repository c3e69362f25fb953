#include "window/MessageBox.h"

#include "base/AppInfo.h"

#include <QMessageBox>

namespace MessageBox {

namespace {
Answerer& CurrentAnswerer() {
    static Answerer answerer;
    return answerer;
}
} // namespace

void Show(QWidget* owner, Kind kind, const QString& text) {
    if (const Answerer& answerer = CurrentAnswerer()) {
        answerer(kind, text);
        return;
    }
    const QMessageBox::Icon icon = kind == Kind::Warning       ? QMessageBox::Warning
                                   : kind == Kind::Information ? QMessageBox::Information
                                                               : QMessageBox::Critical;
    QMessageBox box(icon, AppTitle, text, QMessageBox::Ok, owner);
    box.exec();
}

void SetAnswerer(Answerer answerer) {
    CurrentAnswerer() = std::move(answerer);
}

} // namespace MessageBox
