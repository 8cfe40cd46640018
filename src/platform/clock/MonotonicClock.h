#pragma once

#include "platform/clock/Clock.h"

namespace trelvo {

// The system's CLOCK_MONOTONIC: never set back, unaffected by changes of the
// wall-clock time. Sleeps wait for an absolute time, so a sleep that a signal
// interrupts resumes towards the same moment and the player's wake-ups don't
// drift.
class MonotonicClock final : public Clock {
public:
    ClockTime now() const override;
    void sleepUntil(ClockTime time) override;
};

}  // namespace trelvo
