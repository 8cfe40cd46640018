#pragma once

#include <cstdint>
#include <span>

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
    // message's length are ignored).
    virtual void sendShort(int port, std::uint8_t status, std::uint8_t data1,
                           std::uint8_t data2) = 0;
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
    void sendShort(int, std::uint8_t, std::uint8_t, std::uint8_t) override {}
    void sendSysEx(int, std::span<const std::uint8_t>) override {}
};

}  // namespace trelvo
