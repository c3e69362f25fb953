#pragma once

#include "base/FileFault.h"

#include <QByteArray>
#include <optional>

// Why `path` leads to no regular file, as the step of opening it: the system's reason (no such
// file, a folder, no permission to reach it, …) or no regular file; nothing when it leads to one.
// A link counts by what it leads to.
std::optional<FileFault> WhyNotARegularFile(const QByteArray& path);
