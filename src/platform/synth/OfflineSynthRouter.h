#pragma once

#include <array>

#include "platform/midi/MidiRouter.h"
#include "platform/synth/SynthCore.h"

namespace trelvo {

// The routing service of an offline render: the synth is its one cluster,
// every output link may join it (link n plays the synth's channel block n),
// and a message due at a time on the clock goes to the frame of that time,
// the clock's zero being frame 0. Nothing arrives.
//
// Threads: as MidiRouter; the renderer pulls the frames.
class OfflineSynthRouter final : public MidiRouter {
public:
    OfflineSynthRouter(SynthCore& core, Clock& clock) : core_(core), clock_(clock) {}

    std::string_view backendName() const override { return "offline"; }
    Clock& clock() override { return clock_; }
    std::vector<std::string> clusters() override;
    void setInputSink(MidiInputSink*) override {}
    bool openOutput(int port, std::string_view cluster) override;
    void closeOutput(int port) override;
    bool outputOpen(int port) const override;
    bool openInput(int, std::string_view) override { return false; }
    void closeInput(int) override {}
    bool inputOpen(int) const override { return false; }
    bool send(int port, ClockTime due, std::span<const std::uint8_t> message) override;
    void drain(ClockDuration) override {}

    // The frame a time on the clock falls on, rounded to the nearest.
    std::int64_t frameAt(ClockTime time) const;

private:
    SynthCore& core_;
    Clock& clock_;
    std::array<bool, kRouterPorts> open_{};
};

}  // namespace trelvo
