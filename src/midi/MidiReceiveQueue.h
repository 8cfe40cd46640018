#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "model/SongUnits.h"
#include "platform/clock/Clock.h"

namespace trelvo {

// One message that came in on an input link: up to three bytes (a SysEx
// arrival has status 0xF0 and its bytes wait in the node's SysEx buffer,
// `sysexLength` of them), the input port, the time of its arrival on the
// router's clock and the song position at that moment.
struct ReceivedMessage {
    std::array<std::uint8_t, 3> bytes{};
    std::uint8_t length = 0;
    std::uint8_t inputPort = 0;
    std::uint32_t sysexLength = 0;
    Tick position = 0;
    ClockTime arrival{};

    std::uint8_t status() const { return bytes[0]; }
};

// A bounded single-producer, single-consumer queue without locks: the
// router's thread pushes, the thru task pops. Neither side allocates or waits.
class MidiReceiveQueue {
public:
    explicit MidiReceiveQueue(std::size_t capacity);
    MidiReceiveQueue(const MidiReceiveQueue&) = delete;
    MidiReceiveQueue& operator=(const MidiReceiveQueue&) = delete;

    // Producer; false when full (the message is not taken).
    bool push(const ReceivedMessage& message) noexcept;
    // Consumer; the oldest message, or none.
    std::optional<ReceivedMessage> pop() noexcept;
    bool empty() const noexcept;
    // Producer's view: true when the next push would fail. (The consumer can
    // only make room, so the answer holds until the producer pushes.)
    bool full() const noexcept;
    std::size_t capacity() const { return capacity_; }

private:
    std::size_t capacity_;
    std::unique_ptr<ReceivedMessage[]> slots_;
    alignas(64) std::atomic<std::uint64_t> head_{0};
    alignas(64) std::atomic<std::uint64_t> tail_{0};
};

}  // namespace trelvo
