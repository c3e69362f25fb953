#pragma once

#include <QByteArray>
#include <QList>

// `pellacorn md5`: prints checksums in md5sum's format, or checks the lists of such lines that
// `inputs` name. "-" is standard input, and no input at all means standard input alone.

// Prints a line for each input; 1 when any of them could not be read.
int PrintChecksums(QList<QByteArray> inputs);

struct CheckOptions {
    bool quiet = false;  // no "NAME: OK" lines
    bool status = false; // nothing on standard output and no warnings: the status says it
    bool warn = false;   // a warning for each line that is not a checksum line
};

// Reads each list and checks the files it names, as 'md5sum -c' does; 1 when any list could not
// be read or held no checksum line, or any file failed or did not match.
int CheckChecksums(QList<QByteArray> lists, const CheckOptions& options);
