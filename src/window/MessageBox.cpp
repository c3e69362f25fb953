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

void ShowGrowing(QWidget* owner, Kind kind, const QString& text, AddLines& addLines) {
    if (const Answerer& answerer = CurrentAnswerer()) {
        answerer(kind, text);
        return;
    }
    const QMessageBox::Icon icon = kind == Kind::Warning       ? QMessageBox::Warning
                                   : kind == Kind::Information ? QMessageBox::Information
                                                               : QMessageBox::Critical;
    QMessageBox box(icon, AppTitle, text, QMessageBox::Ok, owner);
    addLines = [&box](const QString& lines) {
        box.setText(box.text() + QLatin1Char('\n') + lines);
    };
    box.exec();
    addLines = {};
}

void Show(QWidget* owner, Kind kind, const QString& text) {
    AddLines unused;
    ShowGrowing(owner, kind, text, unused);
}

void SetAnswerer(Answerer answerer) {
    CurrentAnswerer() = std::move(answerer);
}

} // namespace MessageBox
