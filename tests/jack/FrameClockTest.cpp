#include "platform/jack/FrameClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace trelvo {
namespace {

constexpr double kRate = 48000;
constexpr std::uint32_t kPeriod = 1024;
constexpr double kNsPerFrame = 1e9 / kRate;

// A server whose frames run at `rate` on the clock. Each period's reading
// is the time its callback began: never before the period, later by a
// wake-up delay that is up to `delay` frames most of the time and, now and
// then, far more (a thread that waited for a core).
struct Server {
    double rate = kRate;
    double delay = 0;
    std::uint32_t first = 0;
    std::int64_t frame = 0;  // unwrapped, from `first`
    double shiftFrames = 0;  // how far the frames fell behind the clock
    std::uint32_t random = 12345;

    double trueTime(std::int64_t f) const {
        return (static_cast<double>(f) + shiftFrames) * 1e9 / rate;
    }
    double wakeUpDelay() {
        random = random * 1664525u + 1013904223u;
        const double unit = static_cast<double>(random >> 8) / static_cast<double>(1u << 24);
        if (unit < 0.80) return delay * unit / 0.80;
        if (unit < 0.98) return delay * (1 + 6 * (unit - 0.80) / 0.18);
        return delay * (7 + 60 * (unit - 0.98) / 0.02);
    }
    FrameClock::Reading next(int) {
        const double late = wakeUpDelay() * kNsPerFrame;
        FrameClock::Reading reading{static_cast<std::uint32_t>(first + frame),
                                    static_cast<std::int64_t>(std::llround(trueTime(frame) + late))};
        frame += kPeriod;
        return reading;
    }
    // How far the clock's line lies from the truth at the latest reading's
    // period, half a period on (where due times fall).
    double error(const FrameClock& clock) const {
        const std::int64_t at = frame - kPeriod / 2;
        const auto time = static_cast<std::int64_t>(std::llround(trueTime(at)));
        return static_cast<double>(static_cast<std::int32_t>(
        clock.mapping().frameOf(time) - static_cast<std::uint32_t>(first + at)));
    }
};

struct Case {
    const char* name;
    Server server;
    // Done to the server before reading `at`.
    int at = -1;
    std::function<void(Server&)> change;
    int periods = 600;  // about 13 s
    std::uint64_t locks = 1;
    int settle = 4;  // periods not judged at the start
    bool xrun = false;  // the server reports one with the change
    int recovery = 4;   // periods after the change not judged
};

class FrameClockTest : public ::testing::TestWithParam<Case> {};

TEST_P(FrameClockTest, StaysOnTheServersLine) {
    const Case& c = GetParam();
    Server server = c.server;
    FrameClock clock;
    double worst = 0;
    for (int i = 0; i < c.periods; ++i) {
        if (i == c.at) c.change(server);
        clock.observe(server.next(i), kPeriod);
        if (i == c.at && c.xrun) clock.xrunReported();
        // Judged once the line had a few periods to settle, after each change too.
        const bool settling = i < c.settle || (c.at >= 0 && i >= c.at && i < c.at + c.recovery);
        if (!settling) worst = std::max(worst, std::abs(server.error(clock)));
    }
    EXPECT_LE(worst, 1.0);
    EXPECT_EQ(clock.locks(), c.locks);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, FrameClockTest,
    ::testing::Values(
        Case{"Steady", {}, -1, {}},
        // The line runs along the earliest readings: the heavy tail of late
        // wake-ups (up to 200 frames) never pulls it.
        Case{"LateWakeUps", {kRate, 3}, -1, {}},
        // The clock and the server's frames run at different rates: the
        // rate is learnt from the readings within seconds, and held.
        Case{"FramesRunFast", {kRate * (1 + 80e-6), 3}, -1, {}, 3000, 1, 600},
        Case{"AcrossTheCounterWrap", {kRate, 3, 0xFFFFFFFFu - 100 * kPeriod}, -1, {}},
        // The server skipped three periods: frames and clock both moved on.
        Case{"PeriodsSkipped", {kRate, 3}, 200, [](Server& s) { s.frame += 3 * kPeriod; }},
        // The frames fell behind the clock by 300 frames, or ran ahead by
        // as much, with no xrun reported: the line moves once the readings
        // leave no doubt.
        Case{"FramesFellBehind", {kRate, 3}, 200, [](Server& s) { s.shiftFrames += 300; }, 600, 2,
             4, false, 20},
        Case{"FramesRanAhead", {kRate, 3}, 200, [](Server& s) { s.shiftFrames -= 300; }, 600, 2},
        // A move too small to tell from the wake-up delays alone, but with
        // the xrun that made it reported; an xrun that moves nothing moves
        // no line.
        Case{"FramesMovedALittleInAnXrun", {kRate, 1}, 200,
             [](Server& s) { s.shiftFrames += 5; }, 600, 2, 4, true, 10},
        Case{"AnXrunThatMovesNothing", {kRate, 3}, 200, [](Server&) {}, 600, 1, 4, true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(FrameClockOutlierTest, ASingleReadingEarlierThanTheLineIsLeftOut) {
    Server server{kRate, 3};
    FrameClock clock;
    for (int i = 0; i < 100; ++i)
        clock.observe(server.next(i), kPeriod);
    const double before = server.error(clock);
    FrameClock::Reading early = server.next(100);
    early.time -= static_cast<std::int64_t>(50 * kNsPerFrame);
    clock.observe(early, kPeriod);
    EXPECT_NEAR(server.error(clock), before, 0.5);
    clock.observe(server.next(101), kPeriod);
    EXPECT_NEAR(server.error(clock), before, 0.5);
    EXPECT_EQ(clock.outliers(), 1u);
    EXPECT_EQ(clock.locks(), 1u);
}

}  // namespace
}  // namespace trelvo
