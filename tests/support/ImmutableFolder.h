#pragma once

#include <QString>

// Sets or clears the immutable flag of `folder` (chattr +i or -i), without a child process:
// ThreadSanitizer refuses new threads after a fork. False where the filesystem or the user's
// privileges refuse it. An immutable folder takes no new file, even from root (EPERM).
bool SetImmutable(const QString& folder, bool on);
