/*
 * Passes slots between two threads by moving them through Free, Filling, Queued and Shown. The
 * producer calls reserve, fills the slot outside the lock, then calls commit; the consumer reads a
 * mark, calls take repeatedly and ends with done. The lock covers the slot states and the ring,
 * not the text.
 */
#include "LineQueue.h"

namespace drovana::plugin {

void LineQueue::lock() {
    while (!tryLock()) {
    }
}

LineText* LineQueue::reserve() {
    lock();
    // At most kSlots queued and one shown: one of kPool is free.
    std::uint32_t slot = 0;
    while (state_[slot] != Free) {
        ++slot;
    }
    state_[slot] = Filling;
    filling_ = slot;
    unlock();
    return &slots_[slot];
}

void LineQueue::commit(bool startsReport) {
    lock();
    // The slot being filled is not in the ring yet, so dropping cannot free it.
    if (count_ == kSlots) {
        dropOldestReport();
    }
    const std::uint32_t sequence = committed_.load(std::memory_order_relaxed);
    queue_[(head_ + count_) % kSlots] = {static_cast<std::uint8_t>(filling_), startsReport,
                                         sequence};
    ++count_;
    state_[filling_] = Queued;
    committed_.store(sequence + 1, std::memory_order_release);
    unlock();
}

void LineQueue::dropOldestReport() {
    std::uint32_t length = 1;
    // With entries start, line, line, start at the head, length stops at 3 and the second report
    // becomes the oldest.
    while (length < count_ && !queue_[(head_ + length) % kSlots].startsReport) {
        ++length;
    }
    if (length == count_) {
        length = 1;  // the report still arriving: only its oldest line goes
    }
    for (std::uint32_t i = 0; i < length; ++i) {
        state_[queue_[head_].slot] = Free;
        head_ = (head_ + 1) % kSlots;
    }
    count_ -= length;
    dropped_.fetch_add(length, std::memory_order_relaxed);
}

void LineQueue::releaseShown() {
    for (State& state : state_) {
        if (state == Shown) {
            state = Free;
        }
    }
}

const LineText* LineQueue::take(std::uint32_t mark) {
    if (!tryLock()) {
        return nullptr;
    }
    // Frees the previous line first, so at most one slot is Shown, as reserve() relies on.
    releaseShown();
    const LineText* line = nullptr;
    // The signed difference survives counter wrap: sequence 0xFFFFFFFF against mark 1 gives -2 and
    // is taken, while sequence 5 against mark 5 gives 0 and waits.
    if (count_ > 0 && static_cast<std::int32_t>(queue_[head_].sequence - mark) < 0) {
        const std::uint8_t slot = queue_[head_].slot;
        state_[slot] = Shown;
        head_ = (head_ + 1) % kSlots;
        --count_;
        line = &slots_[slot];
    }
    unlock();
    return line;
}

void LineQueue::done() {
    // If the lock is busy, the slot stays Shown until a later take() or done() gets it.
    if (tryLock()) {
        releaseShown();
        unlock();
    }
}

void LineQueue::clear() {
    for (State& state : state_) {
        state = Free;
    }
    head_ = 0;
    count_ = 0;
    filling_ = 0;
    locked_.store(false, std::memory_order_relaxed);
    committed_.store(0, std::memory_order_relaxed);
    dropped_.store(0, std::memory_order_relaxed);
}

}  // namespace drovana::plugin
