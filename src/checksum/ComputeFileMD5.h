#pragma once

#include <QString>

// MD5 of the whole file as 32 upper-case hex digits, or an empty string when no digest can be
// made: the file cannot be opened or read, is empty or not a regular file, a split or join
// holds it, it shrinks while it is read, or the program is closing.
QString ComputeFileMD5(const QString& path);

// Test seam: called on the calling thread before each view of the file is read, so a test can
// change the file at an exact point of the hash. Unset in the program.
using ViewReadHook = void (*)(qint64 viewOffset);
void SetViewReadHookForTesting(ViewReadHook hook);
