/*
 * Keeps the fake time in one atomic count of nanoseconds and the list of sleeps apart from it
 * under a mutex, so a sleep is on record before the time moves.
 */
#include "platform/clock/FakeClock.h"

namespace trelvo {

ClockTime FakeClock::now() const {
    return ClockTime(now_.load(std::memory_order_acquire));
}

void FakeClock::sleepUntil(ClockTime time) {
    {
        const std::lock_guard lock(sleepsMutex_);
        sleeps_.push_back(time);
    }
    ClockTime::rep current = now_.load(std::memory_order_relaxed);
    // A failed exchange reloads current, so the loop ends without a store once another thread has
    // moved the time to the target or past it.
    while (current < time.count() &&
           !now_.compare_exchange_weak(current, time.count(), std::memory_order_acq_rel,
                                       std::memory_order_relaxed)) {
    }
}

void FakeClock::advance(ClockDuration duration) {
    if (duration.count() > 0) now_.fetch_add(duration.count(), std::memory_order_acq_rel);
}

std::vector<ClockTime> FakeClock::sleeps() const {
    const std::lock_guard lock(sleepsMutex_);
    return sleeps_;
}

std::size_t FakeClock::sleepCount() const {
    const std::lock_guard lock(sleepsMutex_);
    return sleeps_.size();
}

}  // namespace trelvo
