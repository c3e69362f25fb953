#pragma once

#include <QString>
#include <functional>

class QWidget;

// The program's message boxes: modal, titled with AppTitle, one OK button.
namespace MessageBox {

enum class Kind { Warning, Information, Error };

void Show(QWidget* owner, Kind kind, const QString& text);

// For tests: while set, every box goes to `answerer` instead of the screen and is closed at once.
using Answerer = std::function<void(Kind, const QString&)>;
void SetAnswerer(Answerer answerer);

} // namespace MessageBox
