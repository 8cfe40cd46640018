#include "platform/clock/MonotonicClock.h"

#include <time.h>

#include <cerrno>

namespace trelvo {

ClockTime MonotonicClock::now() const {
    timespec ts{};
    // Cannot fail for CLOCK_MONOTONIC with a valid pointer.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

void MonotonicClock::sleepUntil(ClockTime time) {
    // The monotonic clock never reads below zero, and the kernel refuses
    // negative times: such a time has passed already.
    if (time.count() <= 0) return;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time);
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(seconds.count());
    ts.tv_nsec = static_cast<long>((time - seconds).count());
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

}  // namespace trelvo
