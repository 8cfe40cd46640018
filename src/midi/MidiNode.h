#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "midi/MidiReceiveQueue.h"
#include "model/SongUnits.h"
#include "platform/midi/MidiOutput.h"
#include "platform/midi/MidiRouter.h"
#include "platform/thread/WakeSignal.h"

namespace trelvo {

// The program's one node on the MIDI routing service: the output links that
// every send goes through (it is the project's MidiOutput), the input links,
// the receive queue of 2048 messages stamped with the song position at their
// arrival, and the SysEx receive buffer that holds a received SysEx message
// until it is taken.
//
// Without a router (no MIDI service) every port stays closed, every send is
// skipped and nothing arrives.
//
// Threads: links are opened and closed on the application thread while the
// player and the thru task send nothing through them (player stopped). The
// MidiOutput calls are safe from any thread. The router's thread delivers
// arrivals (producer); the thru task, or the player while recording, takes
// them (one consumer at a time, see consumerLock).
class MidiNode final : public MidiOutput, private MidiInputSink {
public:
    static constexpr std::size_t kReceiveQueueSize = 2048;

    // `router` may be none. `songPosition` is the time stamp source of
    // incoming messages; `sysexBufferBytes` the SysEx receive buffer's size
    // (sysex_buffer_size × 1024).
    MidiNode(MidiRouter* router, const std::atomic<Tick>& songPosition,
             std::size_t sysexBufferBytes);
    ~MidiNode() override;  // closes every link
    MidiNode(const MidiNode&) = delete;
    MidiNode& operator=(const MidiNode&) = delete;

    MidiRouter* router() const { return router_; }
    bool hasService() const { return router_ != nullptr; }

    // The clusters the service lists now; empty without a service.
    std::vector<std::string> clusters() const;

    // Links. Application thread, player stopped. A name that can't be linked
    // leaves the port closed without a message.
    bool openOutputLink(int port, std::string_view cluster);
    bool openInputLink(int port, std::string_view cluster);
    void closeOutputLink(int port);
    void closeInputLink(int port);
    void closeAllLinks();
    bool inputLinked(int port) const;

    // MidiOutput: any thread.
    bool linked(int port) const override;
    void sendShortAt(int port, ClockTime due, std::uint8_t status, std::uint8_t data1,
                     std::uint8_t data2) override;
    void sendSysEx(int port, std::span<const std::uint8_t> message) override;
    ClockTime timeNow() const override { return router_ ? router_->clock().now() : kSendNow; }

    // Receiving, for the consumer holding consumerLock(). A SysEx arrival shows
    // in the queue as a message with status 0xF0 whose data waits in the SysEx
    // buffer: take or skip it before the next entry's. So does any message
    // longer than three bytes, so that nothing is cut; the SysEx reception
    // judges what isn't F0..F7. A message that finds the queue or the buffer
    // full is dropped and counted; without its buffer (it could not be
    // allocated) every SysEx is dropped so.
    MidiReceiveQueue& receiveQueue() { return queue_; }
    // Raised on every arrival; the thru task waits on it.
    WakeSignal& arrivalSignal() { return arrivals_; }
    // Length of the SysEx message waiting in the buffer, 0 when none.
    std::size_t waitingSysExLength() const;
    // Copies the waiting message (at most the span's size) and frees its
    // place; returns the bytes copied.
    std::size_t takeSysEx(std::span<std::uint8_t> into);
    void skipSysEx();
    std::uint64_t droppedArrivals() const { return dropped_.load(std::memory_order_relaxed); }
    // The queue has one consumer at a time: the thru task while stopped or
    // playing, the player while recording. Whoever takes messages holds this,
    // so that a change of the play state never lets both take at once. The
    // player only tries it (it never waits on the thru task).
    std::mutex& consumerLock() { return consumer_; }

private:
    void midiArrived(int inputPort, ClockTime arrival,
                     std::span<const std::uint8_t> bytes) noexcept override;

    MidiRouter* router_;
    const std::atomic<Tick>& songPosition_;
    MidiReceiveQueue queue_{kReceiveQueueSize};
    WakeSignal arrivals_;
    std::atomic<std::uint64_t> dropped_{0};
    std::mutex consumer_;
    // The SysEx receive buffer: a single-producer, single-consumer byte ring
    // (the implementation's own layout).
    struct SysExRing;
    std::unique_ptr<SysExRing> sysex_;
};

}  // namespace trelvo
