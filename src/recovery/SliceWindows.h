#pragma once

#include <QtGlobal>
#include <cstdlib>
#include <memory>

// Recovery data is made and used a window at a time: the same range of every slice, so that
// memory stays bounded whatever the slice size. Each window buffer starts on a 64-byte boundary,
// as the field's vector code wants its regions aligned alike.
class SliceWindows {
public:
    // All buffers together take about WindowBudget bytes, each window between MinimumWindow and
    // MaximumWindow bytes and no larger than the slice (rounded up to the alignment).
    static constexpr qint64 WindowBudget = 32 * 1024 * 1024;
    static constexpr qint64 MinimumWindow = 4 * 1024;
    static constexpr qint64 MaximumWindow = 4 * 1024 * 1024;
    static constexpr qint64 Alignment = 64;

    SliceWindows(int buffers, qint64 sliceSize);

    qint64 WindowSize() const { return windowSize; }
    char* Buffer(int index) const { return memory.get() + index * windowSize; }
    // The bytes of the window that starts at `offset` in a slice of `sliceSize`.
    qint64 LengthAt(qint64 offset, qint64 sliceSize) const {
        return qMin(windowSize, sliceSize - offset);
    }

private:
    struct Free {
        void operator()(char* bytes) const { std::free(bytes); }
    };
    qint64 windowSize = 0;
    std::unique_ptr<char, Free> memory;
};
