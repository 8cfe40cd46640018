#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/clock/Clock.h"
#include "support/JackCaptureClient.h"

namespace trelvo::test {

// How much the server's mapping from time to frames jitters while it runs:
// every few milliseconds the frame the present moment maps to, and at the
// end the spread of those samples around their straight line (a steady rate
// difference between the clocks is no jitter). A message lands on the frame
// its due time mapped to when it was sent, so frames can't be judged closer
// than this spread: 0 or 1 frame on an idle machine, more when a busy one
// starts the dummy driver's cycles late.
class JackMappingWatch {
public:
    JackMappingWatch(const JackCaptureClient& capture, const Clock& clock) {
        samples_.reserve(kCapacity);
        thread_ = std::thread([this, &capture, &clock] {
            while (!done_.load() && samples_.size() < kCapacity) {
                const ClockTime now = clock.now();
                samples_.push_back({now, capture.frameOfClockTime(now, clock)});
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
        });
    }
    ~JackMappingWatch() { stop(); }
    JackMappingWatch(const JackMappingWatch&) = delete;
    JackMappingWatch& operator=(const JackMappingWatch&) = delete;

    void stop() {
        done_.store(true);
        if (thread_.joinable()) thread_.join();
    }

    // In frames, after stop().
    double spread() const {
        const Line line = fit();
        double low = 0, high = 0;
        for (const Sample& s : samples_) {
            const double residual = frameOf(s) - (line.intercept + line.slope * timeOf(s));
            low = std::min(low, residual);
            high = std::max(high, residual);
        }
        return high - low;
    }
    // The rate the server's frames ran at, measured on the clock; 0 without
    // enough samples. After stop().
    double framesPerSecond() const { return fit().slope * 1e9; }

private:
    struct Sample {
        ClockTime time;
        std::uint32_t frame;
    };
    struct Line {
        double slope = 0;  // frames per nanosecond
        double intercept = 0;
    };
    static constexpr std::size_t kCapacity = 1 << 15;

    double timeOf(const Sample& s) const {
        return static_cast<double>((s.time - samples_.front().time).count());
    }
    double frameOf(const Sample& s) const {
        return static_cast<double>(static_cast<std::int32_t>(s.frame - samples_.front().frame));
    }
    // Least squares.
    Line fit() const {
        Line line;
        if (samples_.size() < 3) return line;
        double st = 0, sf = 0, stt = 0, stf = 0;
        for (const Sample& s : samples_) {
            st += timeOf(s);
            sf += frameOf(s);
            stt += timeOf(s) * timeOf(s);
            stf += timeOf(s) * frameOf(s);
        }
        const auto n = static_cast<double>(samples_.size());
        line.slope = (n * stf - st * sf) / (n * stt - st * st);
        line.intercept = (sf - line.slope * st) / n;
        return line;
    }

    std::atomic<bool> done_{false};
    std::vector<Sample> samples_;  // the watch thread's until stop()
    std::thread thread_;
};

}  // namespace trelvo::test
