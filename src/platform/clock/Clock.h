#pragma once

#include <chrono>

namespace trelvo {

// A point on a clock's monotonic timeline, as the time since the clock's own
// origin (fixed for the run, otherwise arbitrary), and a span of time. Both
// are signed 64-bit nanoseconds.
using ClockTime = std::chrono::nanoseconds;
using ClockDuration = std::chrono::nanoseconds;

// The time source of the player and the thru task. Replaced in tests, where
// time must move only when the test says so.
//
// Every call may be made from any thread. Sleeping blocks the calling thread,
// so it never runs on the realtime callback.
class Clock {
public:
    virtual ~Clock() = default;

    virtual ClockTime now() const = 0;

    // Returns at once when the time has passed already.
    virtual void sleepUntil(ClockTime time) = 0;

    // A sleep up to now() + duration, so that implementations have one way to
    // sleep; zero and negative durations return at once.
    void sleepFor(ClockDuration duration) { sleepUntil(now() + duration); }

protected:
    Clock() = default;
    Clock(const Clock&) = default;
    Clock& operator=(const Clock&) = default;
};

}  // namespace trelvo
