#pragma once

#include <csignal>

namespace trelvo {
class WakeSignal;
}

namespace trelvo::cli {

// While it lives, Ctrl-C (SIGINT) and SIGTERM don't end the process: they
// are noted and raise a wake signal, so a command that plays can stop
// cleanly, with every note off. One at a time; the old handlers come back
// when it ends.
class InterruptWatch {
public:
    explicit InterruptWatch(WakeSignal& wake);
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    bool interrupted() const;

private:
    struct sigaction oldInterrupt_ {};
    struct sigaction oldTerminate_ {};
};

}  // namespace trelvo::cli
