#pragma once

#include <QString>
#include <functional>

class QWidget;

// The program's message boxes: modal, titled with AppTitle, one OK button.
namespace MessageBox {

enum class Kind { Warning, Information, Error };

void Show(QWidget* owner, Kind kind, const QString& text);

// Shows the box as Show does. While it is open, `addLines` adds lines beneath its text, as when
// what it speaks of is known only after the box came up; once it is closed, `addLines` is empty.
using AddLines = std::function<void(const QString& lines)>;
void ShowGrowing(QWidget* owner, Kind kind, const QString& text, AddLines& addLines);

// For tests: while set, every box goes to `answerer` instead of the screen and is closed at once.
using Answerer = std::function<void(Kind, const QString&)>;
void SetAnswerer(Answerer answerer);

} // namespace MessageBox
