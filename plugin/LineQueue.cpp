/*
 * Passes lines through a ring of slots with two free-running counters: the producer reserves,
 * fills and commits, the consumer reads the front and pops. The release store on one side pairs
 * with the acquire load on the other, so a slot's contents are visible before it changes hands.
 */
#include "LineQueue.h"

namespace drovana::plugin {

LineText* LineQueue::reserve() {
    const std::uint32_t tail = tail_.load(std::memory_order_relaxed);
    // Unsigned subtraction stays right after the counters wrap: tail 5 and head 0xFFFFFFF5 give
    // 16, so the queue is full.
    if (tail - head_.load(std::memory_order_acquire) == kSlots) {
        return nullptr;
    }
    return &slots_[tail % kSlots];
}

void LineQueue::commit() {
    tail_.store(tail_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

const LineText* LineQueue::front() {
    const std::uint32_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) {
        return nullptr;
    }
    return &slots_[head % kSlots];
}

void LineQueue::pop() {
    head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

void LineQueue::clear() {
    head_.store(0, std::memory_order_relaxed);
    tail_.store(0, std::memory_order_relaxed);
    dropped_.store(0, std::memory_order_relaxed);
}

}  // namespace drovana::plugin
