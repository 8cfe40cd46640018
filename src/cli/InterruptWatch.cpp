#include "cli/InterruptWatch.h"

#include <atomic>

#include "platform/thread/WakeSignal.h"

namespace trelvo::cli {

namespace {

// A signal handler can reach nothing else: these two are the whole of what
// it touches, and both are safe to use from it.
std::atomic<bool> interruptSeen{false};
std::atomic<WakeSignal*> interruptWake{nullptr};

void onInterrupt(int) {
    interruptSeen.store(true);
    if (WakeSignal* wake = interruptWake.load()) wake->raise();  // one write(2)
}

}  // namespace

InterruptWatch::InterruptWatch(WakeSignal& wake) {
    interruptSeen.store(false);
    interruptWake.store(&wake);
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &oldInterrupt_);
    sigaction(SIGTERM, &action, &oldTerminate_);
}

InterruptWatch::~InterruptWatch() {
    sigaction(SIGINT, &oldInterrupt_, nullptr);
    sigaction(SIGTERM, &oldTerminate_, nullptr);
    interruptWake.store(nullptr);
}

bool InterruptWatch::interrupted() const {
    return interruptSeen.load();
}

}  // namespace trelvo::cli
