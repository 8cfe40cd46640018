#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/midi/MidiRouter.h"
#include "platform/synth/SynthAudio.h"
#include "platform/synth/SynthCore.h"

namespace trelvo {

// Opens the synth with its audio output; none, with the reason, on failure.
using SynthAudioOpener =
    std::function<std::unique_ptr<SynthAudio>(const SynthSetup&, Clock&, std::string&)>;

// A routing service with the built-in synth as one more cluster,
// kSynthCluster, listed after the wrapped service's own. The synth starts when
// the first output link joins it, not before, so no audio device is opened by
// a program that never plays to it; output link n plays its channel block n.
// When it can't start, `report` hears why once and the link stays closed: the
// program goes on without the synth.
//
// Threads: as MidiRouter. The synth's audio thread pulls the frames.
class SynthRouter final : public MidiRouter {
public:
    using Report = std::function<void(const std::string&)>;

    // The audio output by the wrapped service: JACK audio with JACK, the
    // desktop's sound service otherwise.
    SynthRouter(std::unique_ptr<MidiRouter> inner, SynthSetup setup, Report report);
    // With an audio output of the caller's choice (tests).
    SynthRouter(std::unique_ptr<MidiRouter> inner, SynthSetup setup, Report report,
                SynthAudioOpener opener);
    ~SynthRouter() override;
    SynthRouter(const SynthRouter&) = delete;
    SynthRouter& operator=(const SynthRouter&) = delete;

    std::string_view backendName() const override { return inner_->backendName(); }
    Clock& clock() override { return inner_->clock(); }
    std::vector<std::string> clusters() override;
    void setInputSink(MidiInputSink* sink) override { inner_->setInputSink(sink); }
    bool openOutput(int port, std::string_view cluster) override;
    void closeOutput(int port) override;
    bool outputOpen(int port) const override;
    bool openInput(int port, std::string_view cluster) override {
        return inner_->openInput(port, cluster);
    }
    void closeInput(int port) override { inner_->closeInput(port); }
    bool inputOpen(int port) const override { return inner_->inputOpen(port); }
    bool send(int port, ClockTime due, std::span<const std::uint8_t> message) override;
    void drain(ClockDuration timeout) override;

    MidiRouter& inner() { return *inner_; }
    // The running synth, none before the first link joins it.
    SynthAudio* synth() const { return audio_.get(); }

private:
    bool startSynth();
    bool synthPort(int port) const;

    std::unique_ptr<MidiRouter> inner_;
    SynthSetup setup_;
    Report report_;
    SynthAudioOpener opener_;
    std::unique_ptr<SynthAudio> audio_;  // application thread
    std::atomic<SynthStream*> stream_{nullptr};
    std::array<std::atomic<bool>, kRouterPorts> toSynth_{};
    bool reported_ = false;
};

// The routing service with the built-in synth offered beside it, or the
// service as it is when no SoundFont is set: an empty setting turns the synth
// off.
std::unique_ptr<MidiRouter> offerBuiltInSynth(std::unique_ptr<MidiRouter> router,
                                              const std::string& soundFont,
                                              SynthRouter::Report report);

}  // namespace trelvo
