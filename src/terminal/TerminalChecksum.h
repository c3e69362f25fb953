#pragma once

#include "checksum/ChecksumLines.h"

#include <QByteArray>
#include <QList>

// `pellacorn md5`: prints checksums in md5sum's format, or checks the lists of such lines that
// `inputs` name, in md5sum's words. "-" is standard input, and no input at all means standard
// input alone.

// Prints a line of `form` for each input; 1 when any of them could not be read.
int PrintChecksums(QList<QByteArray> inputs, ChecksumForm form, LineEnd end);

// What a check says besides the lines that fail: every verdict, no "OK" lines (--quiet), nothing
// at all but the status (--status), or warnings of malformed lines too (--warn).
enum class CheckReport { All, Quiet, Status, Warn };

struct CheckOptions {
    CheckReport report = CheckReport::All;
    bool ignoreMissing = false; // a listed file that is not there is passed over in silence
    bool strict = false;        // a line that is no checksum line fails the check
};

// Reads each list and checks the files it names, as 'md5sum -c' does; 1 when any list could not
// be read or held no checksum line, or any file failed or did not match.
int CheckChecksums(QList<QByteArray> lists, const CheckOptions& options);
