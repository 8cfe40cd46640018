/*
 * Ring buffer between one pushing and one popping thread. The indices count up and are reduced
 * modulo the capacity only when a slot is touched, so equal indices mean empty and a distance of
 * capacity_ means full, with no slot left unused.
 */
#include "sysex/SysExReceiveQueue.h"

#include <algorithm>
#include <utility>

namespace trelvo {

SysExReceiveQueue::SysExReceiveQueue(std::size_t capacity)
    : capacity_(std::max<std::size_t>(capacity, 1)),
      slots_(std::make_unique<ReceivedSysEx[]>(capacity_)) {}

bool SysExReceiveQueue::push(ReceivedSysEx&& entry) {
    const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
    const std::uint64_t head = head_.load(std::memory_order_acquire);
    if (tail - head >= capacity_) {
        overflows_.store(overflows_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        return false;
    }
    // The slot is filled before tail_ is published; the other way round the consumer could take an
    // entry that is still being moved in.
    slots_[tail % capacity_] = std::move(entry);
    tail_.store(tail + 1, std::memory_order_release);
    return true;
}

std::optional<ReceivedSysEx> SysExReceiveQueue::pop() {
    const std::uint64_t head = head_.load(std::memory_order_relaxed);
    const std::uint64_t tail = tail_.load(std::memory_order_acquire);
    if (head == tail) return std::nullopt;
    std::optional<ReceivedSysEx> entry(std::move(slots_[head % capacity_]));
    head_.store(head + 1, std::memory_order_release);
    return entry;
}

bool SysExReceiveQueue::empty() const {
    return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire);
}

}  // namespace trelvo
