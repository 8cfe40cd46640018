#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

// What the timing benchmarks share: a repeatable pseudo-random sequence,
// busy cores for the loaded runs, and the percentiles they report.
namespace trelvo::bench {

class Lcg {
public:
    explicit Lcg(std::uint32_t seed) : state_(seed) {}
    std::uint32_t next(std::uint32_t below) {
        state_ = state_ * 1664525u + 1013904223u;
        return (state_ >> 8) % below;
    }

private:
    std::uint32_t state_;
};

// One busy loop per count, in child processes that end with this one, at
// the lowest priority (nice 19): the load other programs put on a desktop.
class BusyCores {
public:
    explicit BusyCores(long count) {
        for (long i = 0; i < count; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (nice(19) == -1) {
                    // Left at normal priority: the load is then only heavier.
                }
                volatile std::uint64_t spin = 0;
                for (;;)
                    spin = spin + 1;
            }
            if (pid > 0) children_.push_back(pid);
        }
    }
    ~BusyCores() {
        for (pid_t pid : children_)
            kill(pid, SIGKILL);
        for (pid_t pid : children_)
            waitpid(pid, nullptr, 0);
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;
    std::size_t count() const { return children_.size(); }

private:
    std::vector<pid_t> children_;
};

// The value below which the fraction of the values lies (nearest rank).
inline double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    const auto index =
        static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())) - 1);
    return values[std::min(index, values.size() - 1)];
}

struct Spread {
    double p50 = NAN;
    double p99 = NAN;
    double max = NAN;
};

}  // namespace trelvo::bench
