#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/clock/Clock.h"
#include "platform/synth/SynthCore.h"

namespace trelvo {

// The synth playing live: messages due at times on the player's clock go to
// the output frames of those times, and the audio callback pulls the frames.
//
// The callback keeps the link between its frames and the clock: at every
// call it reads the clock, and the clock time of frame 0 follows what it
// reads through a slow filter (so a late wake-up moves nothing), jumping only
// when the two fall far apart (the first call, a missed cycle). Messages play
// one callback period plus a block after their due time, a delay fixed for
// the run, so their spacing is that of the tempo map and not of the moments
// the player woke.
//
// Threads: push() and the queries from any thread; process() from the audio
// callback only, which never blocks, locks or allocates.
class SynthStream {
public:
    SynthStream(std::unique_ptr<SynthCore> core, Clock& clock);

    // Any thread. False when the message can't be carried or the queue is full.
    bool push(int channelBlock, ClockTime due, std::span<const std::uint8_t> message) noexcept;
    // Any thread: the output frame a due time plays at.
    std::int64_t frameFor(ClockTime due) const noexcept;
    // Any thread: whether every message pushed so far has been played.
    bool caughtUp() const noexcept;
    // Any thread: the frames the callback has pulled.
    std::int64_t framesPlayed() const noexcept { return played_.load(std::memory_order_acquire); }

    // The audio callback.
    void process(float* left, float* right, int frames) noexcept;

    double sampleRate() const { return core_->sampleRate(); }

private:
    std::unique_ptr<SynthCore> core_;
    Clock& clock_;
    std::atomic<std::int64_t> origin_;  // clock nanoseconds of frame 0
    std::atomic<std::int64_t> delayFrames_;
    std::atomic<std::int64_t> played_{0};
    std::atomic<std::int64_t> lastPushed_{0};  // the latest frame a message was pushed for
    bool anchored_ = false;                    // callback only
};

}  // namespace trelvo
