#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>

#include "common/FixedString.h"
#include "common/RelaxedAtomic.h"

namespace trelvo {

inline constexpr int kOutputPorts = 16;
inline constexpr int kInputPorts = 16;
inline constexpr int kInstrumentSlots = 4;
inline constexpr std::int8_t kUnusedInstrumentSlot = 16;  // first channel of a slot not in use
inline constexpr std::string_view kDefaultSlotInstrument = "???";  // the default instrument

// Which instrument serves the channels of a port from `firstChannel` up to
// the next used slot's first channel.
struct InstrumentSlot {
    Name instrument{kDefaultSlotInstrument};           // an instrument's file name
    std::int8_t firstChannel = kUnusedInstrumentSlot;  // 0..15, 16 = not used
};

// A newly set-up port: every slot names the default instrument and only the
// first one is in use, serving all 16 channels.
inline std::array<InstrumentSlot, kInstrumentSlots> defaultInstrumentSlots() {
    std::array<InstrumentSlot, kInstrumentSlots> slots{};
    slots[0].firstChannel = 0;
    return slots;
}

// An output port: the cluster it sends to and what the project keeps of it.
// Whether it has an open link is the MIDI output's business (MidiOutput::linked).
// The player and the thru task read thru and latency while the settings
// window may change them; the names and slots change only while they are stopped.
struct OutputPort {
    Name clusterName;  // empty: port not set up
    std::array<InstrumentSlot, kInstrumentSlots> instrumentSlots = defaultInstrumentSlots();
    RelaxedAtomic<std::uint16_t> thru = 1;    // incoming MIDI may be forwarded here
    RelaxedAtomic<std::int16_t> latency = 0;  // milliseconds by which events are sent early
};

struct InputPort {
    Name clusterName;  // empty: port not set up
};

// What was last sent on one port and channel: the keys sounding (velocity,
// 0 = silent) and the bank and program (-1 = nothing sent). The player writes
// it while the application reads it, so every field is atomic.
struct ChannelNoteState {
    std::array<std::atomic<std::uint8_t>, 128> keys{};
    std::atomic<std::int8_t> bankMsb{-1};
    std::atomic<std::int8_t> bankLsb{-1};
    std::atomic<std::int8_t> program{-1};
};

// Name empty, thru on, no latency, default instrument slots.
void resetOutputPort(OutputPort& port);
void resetInputPort(InputPort& port);

// The 16 output and 16 input ports and the note state table of every output
// port and channel.
//
// Threads: the ports are changed by the application thread only, while the
// player is stopped (start-up, loading, the settings window). The note state
// table is written by the player and by program sends from any thread; its
// fields are atomics, so clearNoteStates is race-free too, though it is meant
// for a cleared project with the player stopped.
class PortTable {
public:
    PortTable();  // every port at its defaults, nothing sent

    OutputPort& output(int port) { return outputs_[static_cast<std::size_t>(port)]; }
    const OutputPort& output(int port) const { return outputs_[static_cast<std::size_t>(port)]; }
    InputPort& input(int port) { return inputs_[static_cast<std::size_t>(port)]; }
    const InputPort& input(int port) const { return inputs_[static_cast<std::size_t>(port)]; }
    ChannelNoteState& noteState(int port, int channel) {
        return noteStates_[static_cast<std::size_t>(port)][static_cast<std::size_t>(channel)];
    }
    const ChannelNoteState& noteState(int port, int channel) const {
        return noteStates_[static_cast<std::size_t>(port)][static_cast<std::size_t>(channel)];
    }

    // Every output and input port back to its defaults (as when the MIDI
    // services are opened). Leaves the note state table alone.
    void resetPorts();
    // Empties every port name and keeps the rest: the table's half of
    // closing the links before a project is loaded.
    void clearPortNames();
    void resetLatencies();
    // Every key silent and no bank or program sent, on every port and
    // channel: run whenever a project is cleared.
    void clearNoteStates();

private:
    std::array<OutputPort, kOutputPorts> outputs_;
    std::array<InputPort, kInputPorts> inputs_;
    std::array<std::array<ChannelNoteState, 16>, kOutputPorts> noteStates_;
};

}  // namespace trelvo
