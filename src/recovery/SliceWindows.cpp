/*
 * Allocates all window buffers as one aligned block, sharing the budget equally among them.
 */
#include "recovery/SliceWindows.h"

#include <algorithm>
#include <new>

SliceWindows::SliceWindows(int buffers, qint64 sliceSize) {
    // Rounded up, a slice of 100 bytes gets 128, which keeps every buffer's start aligned.
    const qint64 alignedSlice = (sliceSize + Alignment - 1) / Alignment * Alignment;
    const qint64 share = WindowBudget / qMax(buffers, 1) / Alignment * Alignment;
    windowSize = std::min(std::clamp(share, MinimumWindow, MaximumWindow), alignedSlice);
    const auto bytes = std::size_t(windowSize) * std::size_t(qMax(buffers, 1));
    memory.reset(static_cast<char*>(std::aligned_alloc(std::size_t(Alignment), bytes)));
    if (!memory)
        throw std::bad_alloc();
}
