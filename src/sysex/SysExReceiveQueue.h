#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/memory/Allocation.h"

namespace trelvo {

// What the thru thread hands to the application thread about one incoming
// SysEx message: the message itself, or that it had to be dropped.
struct ReceivedSysEx {
    enum class Kind : std::uint8_t {
        Message,    // data holds length bytes
        NoMemory,   // no copy could be had
        Incorrect,  // did not start with F0 or F7
    };

    Kind kind = Kind::Message;
    std::uint32_t length = 0;
    ByteBuffer data;
};

// A bounded single-producer, single-consumer queue without locks: the thru
// thread pushes, the application thread pops. The slots are allocated once;
// an entry moves its buffer in and out, so neither side allocates or waits.
// The indices only grow; each side writes its own, publishing with release
// and reading the other's with acquire.
class SysExReceiveQueue {
public:
    static constexpr std::size_t kDefaultCapacity = 1024;

    explicit SysExReceiveQueue(std::size_t capacity = kDefaultCapacity);
    SysExReceiveQueue(const SysExReceiveQueue&) = delete;
    SysExReceiveQueue& operator=(const SysExReceiveQueue&) = delete;

    // Producer. Takes the entry, or leaves it to the caller and counts an
    // overflow when the queue is full (false).
    bool push(ReceivedSysEx&& entry);
    // Producer's count of entries dropped because the queue was full; the
    // consumer may read it.
    std::uint64_t overflows() const { return overflows_.load(std::memory_order_acquire); }

    // Consumer. The oldest entry, or nullopt when there is none.
    std::optional<ReceivedSysEx> pop();
    // Either side; a snapshot.
    bool empty() const;

    std::size_t capacity() const { return capacity_; }

private:
    std::size_t capacity_;
    std::unique_ptr<ReceivedSysEx[]> slots_;
    alignas(64) std::atomic<std::uint64_t> head_{0};  // next to pop, written by the consumer
    alignas(64) std::atomic<std::uint64_t> tail_{0};  // next to push, written by the producer
    std::atomic<std::uint64_t> overflows_{0};         // written by the producer
};

}  // namespace trelvo
