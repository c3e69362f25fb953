#pragma once

#include "base/FileFault.h"
#include "lang/Wording.h"

#include <QString>

// A fault's reason in words: the system's words for its error number, or the program's own text
// for the reason in the view's wording, with a file that the reason names shown as it shows names.
QString ReasonWords(const FileFault& fault, const Wording& wording);
