/*
 * Turns due times into output frames through a linear map, origin_ and delayFrames_, which the
 * audio callback corrects and pushing threads read. push() stamps a message with its frame and
 * queues it; process() updates the map, renders and publishes the frames played, which caughtUp()
 * compares with the latest frame pushed.
 */
#include "platform/synth/SynthStream.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/midi/MidiRouter.h"

namespace trelvo {

namespace {

constexpr double kNanosecondsPerSecond = 1e9;
// The first callback sets the delay; until then, a guess of a common period.
constexpr std::int64_t kInitialDelayFrames = 1024 + SynthCore::kBlockFrames;
// How much of the difference between the read clock and the filtered one
// each callback takes.
constexpr std::int64_t kFilterDivisor = 64;
// A difference beyond this many periods (or 20 ms) resets the link.
constexpr std::int64_t kResetPeriods = 4;
constexpr std::int64_t kResetFloorNs = 20'000'000;

}  // namespace

// Until the first callback anchors the map, frame 0 is taken to fall at construction, so messages
// can already be stamped.
SynthStream::SynthStream(std::unique_ptr<SynthCore> core, Clock& clock)
    : core_(std::move(core)),
      clock_(clock),
      origin_(clock.now().count()),
      delayFrames_(kInitialDelayFrames) {}

// At 48000 Hz with a delay of 320 frames, a message due 10 ms after origin_ gets frame 480 + 320 =
// 800.
std::int64_t SynthStream::frameFor(ClockTime due) const noexcept {
    const std::int64_t since = due.count() - origin_.load(std::memory_order_acquire);
    const auto frames =
        std::llround(static_cast<double>(since) * core_->sampleRate() / kNanosecondsPerSecond);
    return frames + delayFrames_.load(std::memory_order_acquire);
}

bool SynthStream::push(int channelBlock, ClockTime due,
                       std::span<const std::uint8_t> message) noexcept {
    SynthMessage stamped;
    if (channelBlock < 0 || channelBlock >= core_->channelBlocks() || !stamped.assign(message))
        return false;
    stamped.channelBlock = static_cast<std::uint8_t>(channelBlock);
    stamped.frame = frameFor(due == kSendNow ? clock_.now() : due);
    if (!core_->push(stamped)) return false;
    // Keeps the maximum over all threads: a failed exchange reloads last, and the loop ends once a
    // frame as late stands there.
    std::int64_t last = lastPushed_.load(std::memory_order_relaxed);
    while (last < stamped.frame &&
           !lastPushed_.compare_exchange_weak(last, stamped.frame, std::memory_order_acq_rel)) {
    }
    return true;
}

// A message may take effect at a block start past its frame, hence the extra block: after frame
// 800, more than 864 must be played.
bool SynthStream::caughtUp() const noexcept {
    return framesPlayed() > lastPushed_.load(std::memory_order_acquire) + SynthCore::kBlockFrames;
}

void SynthStream::process(float* left, float* right, int frames) noexcept {
    const double rate = core_->sampleRate();
    const std::int64_t frame = core_->framesRendered();
    const std::int64_t now = clock_.now().count();
    const auto sinceZero =
        static_cast<std::int64_t>(static_cast<double>(frame) * kNanosecondsPerSecond / rate);
    const std::int64_t measured = now - sinceZero;
    const std::int64_t origin = origin_.load(std::memory_order_relaxed);
    const auto periodNs =
        static_cast<std::int64_t>(static_cast<double>(frames) * kNanosecondsPerSecond / rate);
    const std::int64_t apart = measured - origin;
    // The larger limit counts: four periods of 256 frames at 48000 Hz make 21.3 ms, while for 128
    // frames the 20 ms floor holds. Within it, a callback 1 ms late moves the origin by only 15625
    // ns.
    if (!anchored_ || std::llabs(apart) > std::max(kResetPeriods * periodNs, kResetFloorNs)) {
        origin_.store(measured, std::memory_order_release);
        delayFrames_.store(frames + SynthCore::kBlockFrames, std::memory_order_release);
        anchored_ = true;
    } else {
        origin_.store(origin + apart / kFilterDivisor, std::memory_order_release);
    }
    core_->render(left, right, frames);
    played_.store(core_->framesRendered(), std::memory_order_release);
}

}  // namespace trelvo
