#pragma once

#include <atomic>

// Set to -1 once the main window starts closing and never cleared; long work tests it (non-zero)
// and gives up, so that closing does not wait for it.
inline std::atomic<int> AppClosing{0};
