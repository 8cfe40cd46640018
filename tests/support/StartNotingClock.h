#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "platform/clock/Clock.h"
#include "platform/clock/MonotonicClock.h"

namespace trelvo::test {

// The player's clock, noting its first reading after arm(): a player that
// is stopped reads no clock, and the first thing it does when a loop starts
// is to read the time that loop's song position counts from.
class StartNotingClock final : public Clock {
public:
    void arm() {
        noted_.store(kNone);
        armed_.store(true);
    }
    ClockTime now() const override {
        const ClockTime time = inner_.now();
        if (armed_.exchange(false)) noted_.store(time.count());
        return time;
    }
    void sleepUntil(ClockTime time) override { inner_.sleepUntil(time); }
    std::optional<ClockTime> noted() const {
        const std::int64_t time = noted_.load();
        if (time == kNone) return std::nullopt;
        return ClockTime(time);
    }

private:
    static constexpr std::int64_t kNone = INT64_MIN;
    MonotonicClock inner_;
    mutable std::atomic<bool> armed_{false};
    mutable std::atomic<std::int64_t> noted_{kNone};
};

}  // namespace trelvo::test
