/*
 * Turns the start of each period into the mapping from times to frames. Until settleSeconds have
 * passed, observe passes on the frame clock's fitted line; then it freezes one point of that line
 * as the origin, and later periods follow from it at the nominal rate. clockLine relates this
 * fixed rule to the fit, which keeps moving, so it is read after observe.
 */
#include "platform/jack/FrameTime.h"

#include <cmath>

namespace trelvo {

std::int64_t FrameTime::ClockLine::timeAt(std::int64_t base) const noexcept {
    return origin + std::llround(static_cast<double>(base - baseOrigin) * slope);
}

std::int64_t FrameTime::ClockLine::baseAt(std::int64_t time) const noexcept {
    return baseOrigin + std::llround(static_cast<double>(time - origin) / slope);
}

FrameTime::FrameTime(const FrameClock::Settings& settings, double settleSeconds)
    : clock_(settings), rate_(settings.sampleRate), settleSeconds_(settleSeconds) {}

void FrameTime::observe(std::uint32_t start, std::uint32_t frames, std::int64_t entered,
                        bool xrun) noexcept {
    if (xrun) clock_.xrunReported();
    clock_.observe({start, entered}, frames);
    if (!started_) {
        started_ = true;
        firstTime_ = entered;
        unwrapped_ = start;
    } else {
        // The signed difference carries the count across the counter's wrap: from 4294967196 to
        // 100 is +200.
        unwrapped_ += static_cast<std::int32_t>(start - lastStart_);
    }
    lastStart_ = start;
    if (!fixed_ && static_cast<double>(entered - firstTime_) >= settleSeconds_ * 1e9) {
        fixed_ = true;
        originTime_ = entered;
        originFrame_ = clock_.mapping().exactFrameOf(entered);
    }
    if (!fixed_) {
        period_ = clock_.mapping();
        return;
    }
    // Pinned at the period's first frame, so that the counter's wrap and
    // any length of run keep the arithmetic small and exact.
    const double framesFromOrigin = static_cast<double>(unwrapped_) - originFrame_;
    // At 48000, 480 frames past the origin lie 10,000,000 ns after originTime_.
    period_ = {originTime_ + std::llround(framesFromOrigin * 1e9 / rate_),
               static_cast<double>(start), rate_ * 1e-9};
}

// The slope is the fitted rate over the nominal one: 48004.8 against 48000 gives 1.0001. The
// default line leaves times unchanged.
FrameTime::ClockLine FrameTime::clockLine() const noexcept {
    if (!fixed_) return {};
    const FrameMapping& line = clock_.mapping();
    return {line.time, originTime_ + std::llround((line.frame - originFrame_) * 1e9 / rate_),
            line.framesPerNs * 1e9 / rate_};
}

}  // namespace trelvo
