#pragma once

#include <atomic>
#include <cstdint>

#include "LineIntake.h"

namespace drovana::plugin {

// Lines from the worker (the one producer) to the game thread (the one consumer), in fixed
// slots. A line is filled and shown in a slot that is the one side's alone meanwhile; a short
// lock guards only the order of the slots. The game thread never waits for it: when the worker
// holds it, the lines wait for the next frame. Nothing allocates.
//
// When the queue is full, the oldest report (a line that starts one and those after it up to
// the next start) is dropped as a whole, so that the newest lines survive and a report is
// either shown whole or not at all. A report longer than the queue loses its oldest lines.
// Every member starts as zero.
class LineQueue {
public:
    static constexpr std::uint32_t kSlots = 16;  // lines that wait at the most

    // Producer: the slot to fill next; there always is one.
    LineText* reserve();
    // Producer: queues the slot filled last; `startsReport` for the first line of a report.
    void commit(bool startsReport);

    // Consumer: how many lines were ever committed; a frame shows only lines before its mark.
    std::uint32_t mark() const { return committed_.load(std::memory_order_acquire); }
    // Consumer: the oldest line committed before `mark`, or nullptr (none, or the worker holds
    // the lock right now). It stays the consumer's until the next take() or done().
    const LineText* take(std::uint32_t mark);
    void done();
    // Consumer: lines dropped since the last call.
    std::uint32_t takeDropped() { return dropped_.exchange(0, std::memory_order_relaxed); }

    // Only while no producer runs.
    void clear();

private:
    // The queued lines, one being shown and one being filled.
    static constexpr std::uint32_t kPool = kSlots + 2;
    enum State : std::uint8_t { Free = 0, Filling, Queued, Shown };
    struct Entry {
        std::uint8_t slot;
        bool startsReport;
        std::uint32_t sequence;
    };

    bool tryLock() { return !locked_.exchange(true, std::memory_order_acquire); }
    void lock();
    void unlock() { locked_.store(false, std::memory_order_release); }
    void dropOldestReport();
    void releaseShown();

    LineText slots_[kPool] = {};
    State state_[kPool] = {};
    Entry queue_[kSlots] = {};
    std::uint32_t head_ = 0;   // oldest entry of queue_
    std::uint32_t count_ = 0;  // entries queued
    std::uint32_t filling_ = 0;
    std::atomic<bool> locked_{false};
    std::atomic<std::uint32_t> committed_{0};
    std::atomic<std::uint32_t> dropped_{0};
};

}  // namespace drovana::plugin
