#pragma once

#include <optional>

#include "platform/clock/Clock.h"

namespace trelvo {

// A wake-up between threads, over an eventfd: raise() from any thread,
// including a realtime callback (one write, never blocks); one thread waits.
// Raises that come before the wait are not lost; several raises before one
// wait wake it once. The descriptor can be watched by an event loop.
class WakeSignal {
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    // False when the eventfd could not be created; raise and wait then do
    // nothing and return at once.
    bool valid() const { return fd_ >= 0; }

    void raise() noexcept;
    // Blocks until raised, then clears the signal.
    void wait() noexcept;
    // True when raised within the timeout (cleared), false on timeout.
    bool waitFor(ClockDuration timeout) noexcept;
    // Clears a pending raise without waiting; true when there was one.
    bool clear() noexcept;

    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

}  // namespace trelvo
