#pragma once

#include <functional>

// How many steps nicer than the window thread the split, join and checksum workers run, so that
// the window thread gets a processor as soon as it wakes while all three share two.
inline constexpr int WorkerNiceSteps = 10;

// Raises the calling thread's niceness by `steps`, leaving the process's other threads alone.
// False, with the thread as it was, when the kernel refuses.
bool LowerThreadPriority(int steps);

// `body`, to be run on a worker thread: it lowers that thread's priority by WorkerNiceSteps first.
// A kernel that refuses leaves the worker at the window thread's priority.
std::function<void()> ScheduledAsWorker(std::function<void()> body);
