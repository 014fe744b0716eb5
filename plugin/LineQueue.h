#pragma once

#include <atomic>
#include <cstdint>

#include "LineIntake.h"

namespace drovana::plugin {

// Lines from the worker (the one producer) to the game thread (the one consumer), in fixed
// slots: neither side ever waits for the other or allocates.
class LineQueue {
public:
    static constexpr std::uint32_t kSlots = 16;

    // Producer: the slot to fill next, or nullptr while the queue is full.
    LineText* reserve();
    // Producer: hands the filled slot over.
    void commit();
    // Producer: a line that found the queue full.
    void countDropped() { dropped_.fetch_add(1, std::memory_order_relaxed); }

    // Consumer: the oldest line, or nullptr when none waits.
    const LineText* front();
    void pop();
    // Consumer: lines dropped since the last call.
    std::uint32_t takeDropped() { return dropped_.exchange(0, std::memory_order_relaxed); }

    // Only while no producer runs.
    void clear();

private:
    LineText slots_[kSlots] = {};
    std::atomic<std::uint32_t> head_{0};  // next slot to read
    std::atomic<std::uint32_t> tail_{0};  // next slot to write
    std::atomic<std::uint32_t> dropped_{0};
};

}  // namespace drovana::plugin
