#pragma once

#include "base/FileFault.h"
#include "lang/LangKeys.h"

#include <QString>
#include <functional>

// A fault's reason in words: the system's words for its error number, or the program's own text
// for the reason as `text` gives it (translated in the window, the built-in English in the
// terminal), with a file that the reason names shown as `shown` gives it.
QString ReasonWords(const FileFault& fault,
                    const std::function<QString(const LangKey::Text&)>& text,
                    const std::function<QString(const QByteArray&)>& shown);
