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

// A server whose frames run at `rate` on the clock; each period's reading
// wobbles by ±`wobble` frames (alternating) around the true start.
struct Server {
    double rate = kRate;
    double wobble = 0;
    std::uint32_t first = 0;
    std::int64_t frame = 0;  // unwrapped, from `first`
    double shiftFrames = 0;  // how far the frames fell behind the clock

    double trueTime(std::int64_t f) const {
        return (static_cast<double>(f) + shiftFrames) * 1e9 / rate;
    }
    FrameClock::Reading next(int index) {
        const double off = (index % 2 == 0 ? wobble : -wobble) * kNsPerFrame;
        FrameClock::Reading reading{static_cast<std::uint32_t>(first + frame),
                                    static_cast<std::int64_t>(std::llround(trueTime(frame) + off))};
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
        const bool settling = i < c.settle || (c.at >= 0 && i >= c.at && i < c.at + 4);
        if (!settling) worst = std::max(worst, std::abs(server.error(clock)));
    }
    EXPECT_LE(worst, 1.0);
    EXPECT_EQ(clock.locks(), c.locks);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, FrameClockTest,
    ::testing::Values(
        Case{"Steady", {}, -1, {}},
        // The wobble of JACK's estimate, from period to period.
        Case{"Wobbling", {kRate, 3}, -1, {}},
        // The clock and the server's frames run at different rates: the
        // rate is learnt over the first seconds.
        Case{"FramesRunFast", {kRate * (1 + 80e-6), 2}, -1, {}, 600, 1, 150},
        Case{"AcrossTheCounterWrap", {kRate, 2, 0xFFFFFFFFu - 100 * kPeriod}, -1, {}},
        // The server skipped three periods: frames and clock both moved on.
        Case{"PeriodsSkipped", {kRate, 2}, 200, [](Server& s) { s.frame += 3 * kPeriod; }, 600, 1},
        // The frames fell behind the clock by 300 frames: locked again.
        Case{"FramesMoved", {kRate, 2}, 200, [](Server& s) { s.shiftFrames += 300; }, 600, 2},
        // A move too small to tell from the wobble alone, but with the xrun
        // that made it reported; an xrun that moves nothing starts no new fit.
        Case{"FramesMovedALittleInAnXrun", {kRate, 0.5}, 200,
             [](Server& s) { s.shiftFrames += 5; }, 600, 2, 4, true},
        Case{"AnXrunThatMovesNothing", {kRate, 1}, 200, [](Server&) {}, 600, 1, 4, true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(FrameClockOutlierTest, ASingleReadingOffTheLineIsLeftOut) {
    Server server;
    FrameClock clock;
    for (int i = 0; i < 100; ++i)
        clock.observe(server.next(i), kPeriod);
    FrameClock::Reading late = server.next(100);
    late.time += static_cast<std::int64_t>(50 * kNsPerFrame);
    clock.observe(late, kPeriod);
    EXPECT_LE(std::abs(server.error(clock)), 0.5);
    clock.observe(server.next(101), kPeriod);
    EXPECT_LE(std::abs(server.error(clock)), 0.5);
    EXPECT_EQ(clock.outliers(), 1u);
    EXPECT_EQ(clock.locks(), 1u);
}

}  // namespace
}  // namespace trelvo
