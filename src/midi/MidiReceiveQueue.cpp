/*
 * Head and tail are running counts of messages pushed and popped, so their difference is the fill
 * and a count modulo the capacity gives its slot. Each side stores only its own count. That
 * release store, paired with the other side's acquire load, hands a slot over only once its copy
 * is finished.
 */
#include "midi/MidiReceiveQueue.h"

namespace trelvo {

MidiReceiveQueue::MidiReceiveQueue(std::size_t capacity)
    : capacity_(capacity), slots_(std::make_unique<ReceivedMessage[]>(capacity)) {}

bool MidiReceiveQueue::push(const ReceivedMessage& message) noexcept {
    const std::uint64_t head = head_.load(std::memory_order_relaxed);
    // With capacity 2048, head 2050 and tail 2 mean full; after one pop the next message reuses
    // slot 2.
    if (head - tail_.load(std::memory_order_acquire) >= capacity_) return false;
    slots_[head % capacity_] = message;
    head_.store(head + 1, std::memory_order_release);
    return true;
}

std::optional<ReceivedMessage> MidiReceiveQueue::pop() noexcept {
    const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
    if (tail == head_.load(std::memory_order_acquire)) return std::nullopt;
    const ReceivedMessage message = slots_[tail % capacity_];
    tail_.store(tail + 1, std::memory_order_release);
    return message;
}

bool MidiReceiveQueue::empty() const noexcept {
    return tail_.load(std::memory_order_acquire) == head_.load(std::memory_order_acquire);
}

bool MidiReceiveQueue::full() const noexcept {
    return head_.load(std::memory_order_relaxed) - tail_.load(std::memory_order_acquire) >=
           capacity_;
}

}  // namespace trelvo
