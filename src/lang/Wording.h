#pragma once

#include "lang/LangKeys.h"

#include <QByteArray>
#include <QString>
#include <functional>

// How a view words the core's facts: its text for each key of ours (the window's in the chosen
// language, the terminal's in the built-in English) and how it shows a file that a text names.
struct Wording {
    std::function<QString(const LangKey::Text&)> text;
    std::function<QString(const QByteArray&)> shown;
};

// The English text built into the program for `key`.
inline QString BuiltInText(const LangKey::Text& key) {
    return QString::fromUtf8(key.builtIn);
}
