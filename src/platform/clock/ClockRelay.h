#pragma once

#include <atomic>

#include "platform/clock/Clock.h"

namespace trelvo {

// A clock that reads and sleeps on whichever clock it follows: the player is
// made before the routing service whose clock its due times must be on, and
// follows that clock once the service is open. Switched only while nothing
// sleeps on it or compares its times (the player stopped).
class ClockRelay final : public Clock {
public:
    explicit ClockRelay(Clock& initial) : target_(&initial) {}

    ClockTime now() const override { return target_.load(std::memory_order_acquire)->now(); }
    void sleepUntil(ClockTime time) override {
        target_.load(std::memory_order_acquire)->sleepUntil(time);
    }

    void follow(Clock& clock) { target_.store(&clock, std::memory_order_release); }
    const Clock& following() const { return *target_.load(std::memory_order_acquire); }

private:
    std::atomic<Clock*> target_;
};

}  // namespace trelvo
