/*
 * Converts between the base clock and frame times through a line that one writer replaces while
 * other threads read it. Readers take no lock: line() copies the three values and tries again if a
 * write overlapped, and now() and sleepUntil() work from that copy.
 */
#include "platform/jack/FrameTimeClock.h"

#include <algorithm>

namespace trelvo {

void FrameTimeClock::publish(const FrameTime::ClockLine& line) noexcept {
    const std::uint64_t sequence = sequence_.load(std::memory_order_relaxed);
    sequence_.store(sequence + 1, std::memory_order_relaxed);
    // Release: the odd count is seen before any of the new values.
    baseOrigin_.store(line.baseOrigin, std::memory_order_release);
    origin_.store(line.origin, std::memory_order_release);
    slope_.store(line.slope, std::memory_order_release);
    sequence_.store(sequence + 2, std::memory_order_release);
}

FrameTime::ClockLine FrameTimeClock::line() const noexcept {
    for (;;) {
        const std::uint64_t before = sequence_.load(std::memory_order_acquire);
        // Acquire: the second look at the count comes after these reads.
        FrameTime::ClockLine line{baseOrigin_.load(std::memory_order_acquire),
                                  origin_.load(std::memory_order_acquire),
                                  slope_.load(std::memory_order_acquire)};
        // An odd count means a write is under way, a changed one that a write came between; either
        // could mix two lines.
        if ((before & 1) == 0 && sequence_.load(std::memory_order_relaxed) == before) return line;
    }
}

ClockTime FrameTimeClock::now() const {
    const std::int64_t time = line().timeAt(base_.now().count());
    std::int64_t latest = latest_.load(std::memory_order_relaxed);
    // Raises latest_ to this time unless another thread got further; a failed exchange reloads
    // latest, so the loop ends once it is no longer behind.
    while (time > latest &&
           !latest_.compare_exchange_weak(latest, time, std::memory_order_relaxed)) {
    }
    return ClockTime(std::max(time, latest));
}

// The line is read once, so one published during the sleep does not change the wake-up.
void FrameTimeClock::sleepUntil(ClockTime time) {
    base_.sleepUntil(ClockTime(line().baseAt(time.count())));
}

}  // namespace trelvo
