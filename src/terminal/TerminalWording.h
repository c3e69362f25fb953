#pragma once

#include "base/FileFault.h"
#include "lang/Wording.h"

#include <QString>

// How the terminal's commands word the core's facts, for the jobs and the md5 command alike.

// The terminal's wording: the built-in English, and every file named as QuotedName quotes it, so
// that nothing in a name can act on the terminal.
const Wording& TerminalWording();

// The terminal's words for why a file operation failed: the system's, or the program's own.
QString ReasonInEnglish(const FileFault& fault);

// The terminal's words for a failed step, as Linux tools put it:
// "cannot write '/srv/x.bin.003': No space left on device".
QString FaultWords(const FileFault& fault);
