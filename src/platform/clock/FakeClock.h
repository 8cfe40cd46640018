#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

#include "platform/clock/Clock.h"

namespace trelvo {

// A clock for tests: its time moves only when the test advances it or when
// someone sleeps. A sleep returns at once, having moved the time to its
// target when that lies ahead, and is recorded with that target.
//
// Safe to share between the test thread and the threads under test.
class FakeClock final : public Clock {
public:
    explicit FakeClock(ClockTime start = ClockTime::zero()) : now_(start.count()) {}

    ClockTime now() const override;
    void sleepUntil(ClockTime time) override;

    // Zero and negative durations change nothing: the clock never goes back.
    void advance(ClockDuration duration);

    // The target of every sleep so far, in the order they were made (a
    // sleepFor appears with the time it slept up to).
    std::vector<ClockTime> sleeps() const;
    std::size_t sleepCount() const;

private:
    std::atomic<ClockTime::rep> now_;
    mutable std::mutex sleepsMutex_;
    std::vector<ClockTime> sleeps_;
};

}  // namespace trelvo
