#include "platform/jack/FrameTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <atomic>
#include <functional>
#include <thread>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock/FakeClock.h"
#include "platform/jack/FrameTimeClock.h"

namespace trelvo {
namespace {

constexpr double kRate = 48000;
constexpr double kNsPerFrame = 1e9 / kRate;
constexpr double kSettleSeconds = 1;

// A server whose frames run at the nominal rate on the clock. Each period's
// callback begins late by a wake-up delay: up to `delay` frames mostly, now
// and then up to 70 times that.
struct Server {
    double delay = 0;
    std::uint32_t first = 1000;
    std::uint32_t period = 1024;
    std::int64_t frame = 0;  // unwrapped, from `first`
    double shiftFrames = 0;  // how far the frames fell behind the clock
    bool xrun = false;       // reported with the next reading
    std::uint32_t random = 12345;

    std::int64_t trueTime(std::int64_t f) const {
        return std::llround((static_cast<double>(f) + shiftFrames) * kNsPerFrame);
    }
    double wakeUpDelay() {
        random = random * 1664525u + 1013904223u;
        const double unit = static_cast<double>(random >> 8) / static_cast<double>(1u << 24);
        if (unit < 0.80) return delay * unit / 0.80;
        if (unit < 0.98) return delay * (1 + 6 * (unit - 0.80) / 0.18);
        return delay * (7 + 60 * (unit - 0.98) / 0.02);
    }
    std::uint32_t counter(std::int64_t f) const { return static_cast<std::uint32_t>(first + f); }
    void feed(FrameTime& time) {
        const auto late = std::llround(wakeUpDelay() * kNsPerFrame);
        time.observe(counter(frame), period, trueTime(frame) + late, xrun);
        xrun = false;
        frame += period;
    }
};

struct Case {
    const char* name;
    Server server;
    // Done to the server before the period of that index.
    std::function<void(int, Server&)> change = [](int, Server&) {};
    // Periods after which the clock's line is judged again (a move of the
    // frames takes a few readings to show).
    int recoveryFrom = 0;
    int periods = 150;
};

// Due times from the fixed origin on, one every 1.37 ms: each must land on
// one frame whichever period maps it, 1.37 ms of frames after the one
// before; an input frame's time must map back to that frame; and the line
// to the base clock must say where the frames are, within two frames.
class FrameTimeTest : public ::testing::TestWithParam<Case> {};

TEST_P(FrameTimeTest, DueTimesLandOnTheFramesTheirTimeNames) {
    const Case& c = GetParam();
    Server server = c.server;
    FrameClock::Settings settings;
    settings.sampleRate = kRate;
    FrameTime time(settings, kSettleSeconds);
    constexpr std::int64_t kSpacingNs = 1'370'000;
    std::vector<std::int64_t> dues;
    std::vector<double> frames;  // where each due time fell when first mapped
    int fixedAt = -1;
    double worstDisagreement = 0;
    double worstLine = 0;
    for (int i = 0; i < c.periods * 10; ++i) {
        c.change(i, server);
        const std::uint32_t start = server.counter(server.frame);
        const std::int64_t began = server.trueTime(server.frame);
        server.feed(time);
        if (!time.originFixed()) continue;
        const FrameMapping& mapping = time.periodMapping();
        if (fixedAt < 0) {
            fixedAt = i;
            for (int k = 0; k < 2000; ++k)
                dues.push_back(mapping.time + k * kSpacingNs);
        }
        for (std::size_t k = 0; k < dues.size(); ++k) {
            // Frames as differences from the period's first, for the wrap.
            const double frame = mapping.exactFrameOf(dues[k]) - mapping.frame +
                                 static_cast<double>(static_cast<std::int32_t>(start - server.first));
            if (frames.size() <= k) {
                frames.push_back(frame);
                if (k > 0) {
                    EXPECT_NEAR(frame - frames[k - 1], kSpacingNs / kNsPerFrame, 1e-3);
                }
            }
            worstDisagreement = std::max(worstDisagreement, std::abs(frame - frames[k]));
        }
        const std::uint32_t input = start + server.period / 3;
        EXPECT_EQ(mapping.frameOf(mapping.timeOf(input)), input);
        if (i >= fixedAt + 8 && i >= c.recoveryFrom) {
            const double lineOff = static_cast<double>(time.clockLine().timeAt(began) - mapping.time);
            worstLine = std::max(worstLine, std::abs(lineOff) / kNsPerFrame);
        }
        if (i >= fixedAt + c.periods) break;
    }
    ASSERT_GE(fixedAt, 0);
    EXPECT_LE(worstDisagreement, 1e-3);
    EXPECT_LE(worstLine, 2.0);
}

INSTANTIATE_TEST_SUITE_P(
    CycleSequences, FrameTimeTest,
    ::testing::Values(
        Case{"Steady", {}},
        Case{"LateWakeUps", {3}},
        Case{"LongPeriodsLateWakeUps", {3, 1000, 4096}},
        Case{"AcrossTheCounterWrap", {3, 0xFFFFFFFFu - 120 * 1024}},
        // Every tenth period the server skips two: frames and clock move on.
        Case{"CyclesSkipped", {3}, [](int i, Server& s) {
                 if (i % 10 == 9) s.frame += 2 * s.period;
             }},
        Case{"PeriodChanges", {3}, [](int i, Server& s) {
                 if (i == 60) s.period = 128;
                 if (i == 400) s.period = 4096;
             }, 0, 400},
        // The frames fell behind the clock in an xrun: due times stay on
        // the frames, and the clock's line follows the move.
        Case{"FramesFellBehindInAnXrun", {3}, [](int i, Server& s) {
                 if (i == 70) {
                     s.shiftFrames += 300;
                     s.xrun = true;
                 }
             }, 90}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(FrameTimeTest, TimesAreTheBaseClocksUntilTheOriginIsFixed) {
    Server server{3};
    FrameTime time({}, kSettleSeconds);
    server.feed(time);
    EXPECT_FALSE(time.originFixed());
    const FrameTime::ClockLine identity = time.clockLine();
    EXPECT_EQ(identity.timeAt(123456789), 123456789);
    // The mapping is the frame clock's line meanwhile.
    EXPECT_EQ(time.periodMapping().time, time.frameClock().mapping().time);
}

TEST(FrameTimeClockTest, ReadsAndSleepsThroughThePublishedLine) {
    FakeClock base(ClockTime(5'000'000'000));
    FrameTimeClock clock(base);
    EXPECT_EQ(clock.now(), base.now());
    // Times run 1e-4 faster than the base clock, from 7 s at its 5 s.
    clock.publish({5'000'000'000, 7'000'000'000, 1.0001});
    base.advance(std::chrono::seconds(1));
    EXPECT_EQ(clock.now().count(), 7'000'100'000 + 1'000'000'000);
    clock.sleepUntil(ClockTime(9'000'200'000));
    ASSERT_EQ(base.sleeps().size(), 1u);
    EXPECT_EQ(base.sleeps()[0].count(), 7'000'000'000);
}

TEST(FrameTimeClockTest, NeverGoesBackWhenTheFramesFallBehind) {
    FakeClock base(ClockTime(1'000'000'000));
    FrameTimeClock clock(base);
    clock.publish({1'000'000'000, 1'000'000'000, 1});
    const ClockTime before = clock.now();
    // The frames fell 6 ms behind: the times stand still until they catch up.
    clock.publish({1'000'000'000, 994'000'000, 1});
    EXPECT_EQ(clock.now(), before);
    base.advance(std::chrono::milliseconds(4));
    EXPECT_EQ(clock.now(), before);
    base.advance(std::chrono::milliseconds(3));
    EXPECT_EQ(clock.now(), before + std::chrono::milliseconds(1));
}

// The callback publishes while other threads read: each reader sees a whole
// line, never parts of two.
TEST(FrameTimeClockTest, ReadersSeeWholeLinesWhileTheCallbackPublishes) {
    FakeClock base(ClockTime(1'000'000));
    FrameTimeClock clock(base);
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done.load()) {
            // Every line published maps the base clock's 1 ms to 1 ms, so
            // now() reads 1 ms whichever line it read, unless it mixed two.
            const std::int64_t now = clock.now().count();
            if (now != 1'000'000) torn.fetch_add(1);
        }
    });
    for (std::int64_t i = 1; i <= 200'000; ++i) {
        const double slope = 1.0 + static_cast<double>(i % 7) * 1e-6;
        const std::int64_t baseOrigin = i * 1000;
        const std::int64_t origin =
            1'000'000 + std::llround(static_cast<double>(baseOrigin - 1'000'000) * slope);
        clock.publish({baseOrigin, origin, slope});
    }
    done.store(true);
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

}  // namespace
}  // namespace trelvo
