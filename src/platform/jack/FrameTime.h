#pragma once

#include <cstdint>

#include "platform/jack/FrameClock.h"
#include "platform/jack/FrameMapping.h"

namespace trelvo {

// The router's times are the server's frames, counted in nanoseconds at the
// nominal rate from a fixed origin: a time and the frame the frame clock's
// line gave it once the line had settled. From then on a due time turns into
// a frame (and an input frame into a time) by that fixed rule alone, with
// nothing estimated in it, so a message lands on the frame its due time
// names whatever the period and however late the callbacks wake. Before the
// origin is fixed, times are the base clock's, mapped through the line.
//
// The line still links these times to the base clock (the one threads sleep
// on): `clockLine` gives that link for FrameTimeClock. Its wander moves only
// the moment a sender wakes, which the output delay absorbs, never the frame
// a message lands on.
//
// The callback's own: nothing here allocates or blocks.
class FrameTime {
public:
    // A linear map from the base clock to these times:
    // time = origin + (base - baseOrigin) * slope.
    struct ClockLine {
        std::int64_t baseOrigin = 0;
        std::int64_t origin = 0;
        double slope = 1;

        std::int64_t timeAt(std::int64_t base) const noexcept;
        std::int64_t baseAt(std::int64_t time) const noexcept;
    };

    // `settleSeconds`: how long the line runs before the origin is fixed
    // (the first callbacks of a client run late).
    explicit FrameTime(const FrameClock::Settings& settings = {}, double settleSeconds = 2);

    // Each period: its first frame, its length, the time its callback began
    // on the base clock, and whether the server reported an xrun since the
    // last one.
    void observe(std::uint32_t start, std::uint32_t frames, std::int64_t entered,
                 bool xrun) noexcept;

    // The mapping from times to frames for the latest period.
    const FrameMapping& periodMapping() const noexcept { return period_; }
    ClockLine clockLine() const noexcept;
    bool originFixed() const noexcept { return fixed_; }
    const FrameClock& frameClock() const noexcept { return clock_; }

private:
    FrameClock clock_;
    double rate_;
    double settleSeconds_;
    bool started_ = false;
    std::int64_t firstTime_ = 0;
    std::uint32_t lastStart_ = 0;
    std::int64_t unwrapped_ = 0;  // the latest start, on the line's frame scale
    bool fixed_ = false;
    std::int64_t originTime_ = 0;
    double originFrame_ = 0;  // on the line's frame scale
    FrameMapping period_;
};

}  // namespace trelvo
