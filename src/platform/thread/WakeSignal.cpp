/*
 * Keeps the raised state in a non-blocking eventfd counter: raise() adds one, and clear() reads
 * it, which sets it back to zero. Three raises thus give one successful clear(). Both waits try
 * clear() first and then poll the descriptor.
 */
#include "platform/thread/WakeSignal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace trelvo {

WakeSignal::WakeSignal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeSignal::~WakeSignal() {
    if (fd_ >= 0) ::close(fd_);
}

void WakeSignal::raise() noexcept {
    if (fd_ < 0) return;
    const std::uint64_t one = 1;
    // A full counter (never in practice) still leaves the signal raised.
    [[maybe_unused]] const ssize_t written = ::write(fd_, &one, sizeof one);
}

bool WakeSignal::clear() noexcept {
    if (fd_ < 0) return false;
    std::uint64_t count = 0;
    return ::read(fd_, &count, sizeof count) == static_cast<ssize_t>(sizeof count);
}

void WakeSignal::wait() noexcept {
    if (fd_ < 0) return;
    for (;;) {
        if (clear()) return;
        pollfd watch{fd_, POLLIN, 0};
        // An interruption by a signal handler only starts another round; other errors end the
        // wait.
        if (::poll(&watch, 1, -1) < 0 && errno != EINTR) return;
    }
}

bool WakeSignal::waitFor(ClockDuration timeout) noexcept {
    if (fd_ < 0) return false;
    if (clear()) return true;
    if (timeout <= ClockDuration::zero()) return false;
    const auto ns = timeout.count();
    // 1.5 s becomes 1 s and 500000000 ns; ppoll keeps the nanoseconds that poll would lose.
    timespec span{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    pollfd watch{fd_, POLLIN, 0};
    // An interrupted wait reports a timeout; callers look at their state again.
    if (::ppoll(&watch, 1, &span, nullptr) <= 0) return false;
    return clear();
}

}  // namespace trelvo
