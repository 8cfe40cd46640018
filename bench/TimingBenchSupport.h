#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// What the timing benchmarks share: a repeatable pseudo-random sequence,
// busy cores for the loaded runs, the percentiles they report, and what a
// thread costs.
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

// The id of this process's thread of that name.
inline std::optional<int> threadIdNamed(std::string_view wanted) {
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name == wanted) return std::stoi(task.path().filename().string());
    }
    return std::nullopt;
}

// utime + stime of a thread, in clock ticks.
inline std::uint64_t threadCpuTicks(int tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text;
    std::getline(stat, text);
    // The name in parentheses may hold spaces: count fields after it.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    std::uint64_t utime = 0;
    std::uint64_t stime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) utime = std::stoull(field);
        if (index == 15) {
            stime = std::stoull(field);
            break;
        }
    }
    return utime + stime;
}

// Nanoseconds on the CPU (finer than the clock ticks of stat).
inline std::uint64_t threadRuntimeNs(int tid) {
    std::ifstream schedstat("/proc/self/task/" + std::to_string(tid) + "/schedstat");
    std::uint64_t ns = 0;
    schedstat >> ns;
    return ns;
}

// The resident memory of this process, in kB.
inline std::uint64_t residentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::stoull(line.substr(6));
    return 0;
}

}  // namespace trelvo::bench
