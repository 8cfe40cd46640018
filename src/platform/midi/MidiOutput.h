#pragma once

#include <cstdint>
#include <span>

#include "platform/midi/MidiRouter.h"

namespace trelvo {

// Where everything the program sends goes: the output ports by index 0..15.
// The MIDI engine implements it over the routing service's links; tests
// record. A port without a link sends nothing and reports nothing.
//
// Any thread may send (the player, the thru task, the application), so
// implementations must make sending thread-safe; `linked` may be read from
// any thread too.
class MidiOutput {
public:
    virtual ~MidiOutput() = default;

    virtual bool linked(int port) const = 0;
    // A channel message of one to three bytes (data bytes beyond the
    // message's length are ignored), due at a time on the player's clock or
    // kSendNow. The player gives every message the time the tempo map gives
    // it, so the backend can place it on its frame whenever the thread woke.
    virtual void sendShortAt(int port, ClockTime due, std::uint8_t status, std::uint8_t data1,
                             std::uint8_t data2) = 0;
    void sendShort(int port, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
        sendShortAt(port, kSendNow, status, data1, data2);
    }
    // Now, on the clock that due times are on. The player's messages may be
    // held back to land on their frames, so a send that must stay behind
    // them (the note-offs of a mute) is due now rather than kSendNow, which
    // may overtake them. kSendNow for an output without a clock.
    virtual ClockTime timeNow() const { return kSendNow; }
    // A whole System Exclusive message, F0 to F7.
    virtual void sendSysEx(int port, std::span<const std::uint8_t> message) = 0;

protected:
    MidiOutput() = default;
    MidiOutput(const MidiOutput&) = default;
    MidiOutput& operator=(const MidiOutput&) = default;
};

// No ports at all: a program without a MIDI service.
class NoMidiOutput final : public MidiOutput {
public:
    bool linked(int) const override { return false; }
    void sendShortAt(int, ClockTime, std::uint8_t, std::uint8_t, std::uint8_t) override {}
    void sendSysEx(int, std::span<const std::uint8_t>) override {}
};

}  // namespace trelvo
