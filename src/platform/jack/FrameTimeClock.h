#pragma once

#include <atomic>
#include <cstdint>
#include <limits>

#include "platform/clock/Clock.h"
#include "platform/jack/FrameTime.h"

namespace trelvo {

// The JACK router's clock: times on the server's frames (FrameTime), read
// and slept on through the base clock and the line the callback publishes
// each period. Until the callback has fixed its origin it is the base clock.
//
// now() never goes back, also when the server's frames fall behind the base
// clock (an xrun that moves them): it then stands still until the frames
// have caught up. Any thread may call now() and sleepUntil(); publish() is
// the callback's, lock-free like the readers.
class FrameTimeClock final : public Clock {
public:
    explicit FrameTimeClock(Clock& base) : base_(base) {}

    ClockTime now() const override;
    void sleepUntil(ClockTime time) override;

    void publish(const FrameTime::ClockLine& line) noexcept;

private:
    FrameTime::ClockLine line() const noexcept;

    Clock& base_;
    // A sequence lock: odd while the callback writes the line.
    std::atomic<std::uint64_t> sequence_{0};
    std::atomic<std::int64_t> baseOrigin_{0};
    std::atomic<std::int64_t> origin_{0};
    std::atomic<double> slope_{1};
    mutable std::atomic<std::int64_t> latest_{std::numeric_limits<std::int64_t>::min()};
};

}  // namespace trelvo
