#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "common/FixedString.h"
#include "common/RelaxedAtomic.h"

namespace trelvo {

inline constexpr int kOutputPorts = 16;
inline constexpr int kInputPorts = 16;
inline constexpr int kInstrumentSlots = 4;
inline constexpr std::int8_t kUnusedInstrumentSlot = 16;  // first channel of a slot not in use

// Which instrument serves the channels of a port from `firstChannel` up to
// the next used slot's first channel.
struct InstrumentSlot {
    Name instrument;                  // an instrument's file name; "???" = the default instrument
    std::int8_t firstChannel = kUnusedInstrumentSlot;  // 0..15, 16 = not used
};

// An output port: the cluster it sends to and what the project keeps of it.
// Whether it has an open link is the MIDI output's business (MidiOutput::linked).
struct OutputPort {
    Name clusterName;  // empty: port not set up
    std::array<InstrumentSlot, kInstrumentSlots> instrumentSlots;
    RelaxedAtomic<std::uint16_t> thru = 1;     // incoming MIDI may be forwarded here
    RelaxedAtomic<std::int16_t> latency = 0;   // milliseconds by which events are sent early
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

// The 16 output and 16 input ports and the note state table of every output
// port and channel.
class PortTable {
public:
    PortTable();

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

private:
    std::array<OutputPort, kOutputPorts> outputs_;
    std::array<InputPort, kInputPorts> inputs_;
    std::array<std::array<ChannelNoteState, 16>, kOutputPorts> noteStates_;
};

}  // namespace trelvo
