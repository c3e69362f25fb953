#pragma once

#include <QtGlobal>
#include <functional>

// The most bytes that one read and one write of a split or join move.
inline constexpr qint64 CopyBlockSize = 4096;

// done ÷ (total ÷ 100), rounded to the nearest integer with halves going to the even neighbour.
int ProgressPercent(qint64 done, qint64 total);

// Runs `body` on a detached thread of its own. False when no thread could be started.
bool StartWorkerThread(std::function<void()> body);

// For tests: replaces how StartWorkerThread starts a thread; an empty starter restores it.
using ThreadStarter = std::function<bool(std::function<void()>&)>;
void SetThreadStarter(ThreadStarter starter);
