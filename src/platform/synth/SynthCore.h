#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/jack/BoundedMpscQueue.h"
#include "platform/synth/SynthMessage.h"

namespace trelvo {

// What the synth is made with.
struct SynthSetup {
    std::string soundFont;      // path of the .sf2 file
    double sampleRate = 48000;  // frames per second
    int channelBlocks = 16;     // output links it can serve, 16 channels each
    std::size_t queueSize = 8192;
};

// The software synthesizer: a General MIDI SoundFont played by FluidSynth,
// fed through a lock-free queue of messages stamped with their output frame.
//
// Threads: push() from any number of threads at once; render() and
// activeVoices() from one thread at a time, the audio callback or the offline
// renderer. render() never blocks, locks or allocates: the synth is made
// without its own lock (only render touches it), the queue and the list of
// messages waiting for their frame are allocated up front.
class SynthCore {
public:
    // The frames FluidSynth renders at a time: a message takes effect at a
    // block's start, the one nearest its frame.
    static constexpr int kBlockFrames = 64;

    // None, with the reason in `failure`, when the SoundFont can't be loaded.
    static std::unique_ptr<SynthCore> create(const SynthSetup& setup, std::string& failure);
    ~SynthCore();
    SynthCore(const SynthCore&) = delete;
    SynthCore& operator=(const SynthCore&) = delete;

    double sampleRate() const { return sampleRate_; }
    int channelBlocks() const { return channelBlocks_; }

    // Any thread. False when the queue is full.
    bool push(const SynthMessage& message) noexcept { return queue_->push(message); }

    // The next `frames` frames into the two buffers (overwritten), each
    // queued message applied at the block nearest its frame; a message whose
    // frame has gone by is applied at once.
    void render(float* left, float* right, int frames) noexcept;
    // Frames rendered so far: the frame number of the next one.
    std::int64_t framesRendered() const noexcept { return frame_; }

    // The number of voices sounding now. Render thread.
    int activeVoices() const noexcept;

private:
    SynthCore() = default;
    void takeQueued() noexcept;
    void apply(const SynthMessage& message) noexcept;
    std::int64_t nextApplyFrame() const noexcept;

    struct Parts;
    std::unique_ptr<Parts> parts_;
    double sampleRate_ = 48000;
    int channelBlocks_ = 16;
    std::unique_ptr<BoundedMpscQueue<SynthMessage>> queue_;
    // Messages taken from the queue and waiting for their block, in the
    // order of their frames (equal frames in the order sent). Capacity fixed
    // at creation.
    std::vector<SynthMessage> waiting_;
    std::size_t waitingCount_ = 0;
    std::int64_t frame_ = 0;
};

}  // namespace trelvo
