#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <ostream>
#include <string>

#include "platform/jack/FrameClock.h"

namespace trelvo {
namespace {

constexpr double kNominal = 48000;
constexpr std::uint32_t kPeriod = 256;

// A server whose periods begin at their true times while the estimates it
// gives of them jitter from period to period and wander slowly.
struct ServerModel {
    double ppm = 0;           // the true rate against the nominal one at the start
    double ppmPerMinute = 0;  // and how it drifts
    double jitterFrames = 0;  // white, up to this either way
    double wanderFrames = 0;  // a slow swing of this size
    double wanderSeconds = 7;
    std::uint32_t firstFrame = 1000;
};

// Deterministic noise in [-1, 1].
class Noise {
public:
    double next() {
        state_ = state_ * 6364136223846793005u + 1442695040888963407u;
        return static_cast<double>(state_ >> 11) / static_cast<double>(1ull << 53) * 2 - 1;
    }

private:
    std::uint64_t state_ = 42;
};

struct Period {
    FrameClock::Reading reading;
    double trueSeconds = 0;
    double trueFrame = 0;  // unwrapped
};

// Feeds `seconds` of periods to the clock; `each` sees every period after
// the clock took it, with the mapping it had before.
void run(FrameClock& clock, const ServerModel& server, double seconds,
         const std::function<void(const Period&, const FrameMapping& before)>& each) {
    Noise noise;
    double t = 0;
    double frame = server.firstFrame;
    while (t < seconds) {
        const double minutes = t / 60;
        const double rate = kNominal * (1 + (server.ppm + server.ppmPerMinute * minutes) * 1e-6);
        const double error =
            server.jitterFrames * noise.next() +
            server.wanderFrames * std::sin(2 * std::numbers::pi * t / server.wanderSeconds);
        Period period;
        period.trueSeconds = t;
        period.trueFrame = frame;
        period.reading = {static_cast<std::uint32_t>(static_cast<std::uint64_t>(frame)), kPeriod,
                          std::llround((t + error / kNominal) * 1e9)};
        const FrameMapping before = clock.mapping();
        clock.observe(period.reading);
        each(period, before);
        t += kPeriod / rate;
        frame += kPeriod;
    }
}

struct TrackingCase {
    std::string name;
    ServerModel server;
    double settledAfter;  // seconds
    double within;        // frames from the true one, once settled
    double rateWithin;    // frames per second from the true rate at the end
};

void PrintTo(const TrackingCase& c, std::ostream* out) {
    *out << c.name;
}

class FrameClockTracking : public ::testing::TestWithParam<TrackingCase> {};

// Against the true frames: close once settled, and from one period to the
// next the frame of a time 20 ms ahead moves by a small fraction of a frame.
TEST_P(FrameClockTracking, StaysCloseToTheTrueFramesAndMovesSmoothly) {
    const TrackingCase& c = GetParam();
    FrameClock clock;
    double worst = 0;
    double largestStep = 0;
    bool first = true;
    run(clock, c.server, 180, [&](const Period& period, const FrameMapping& before) {
        const std::int64_t trueTime = std::llround(period.trueSeconds * 1e9);
        const double error = clock.mapping().exactFrameOf(trueTime) - period.trueFrame;
        if (period.trueSeconds >= c.settledAfter) worst = std::max(worst, std::abs(error));
        if (!first) {
            const std::int64_t ahead = period.reading.time + 20'000'000;
            largestStep = std::max(largestStep, std::abs(clock.mapping().exactFrameOf(ahead) -
                                                         before.exactFrameOf(ahead)));
        }
        first = false;
    });
    EXPECT_LE(worst, c.within);
    EXPECT_LE(largestStep, 0.02);
    EXPECT_EQ(clock.anchors(), 1u);
    EXPECT_NEAR(clock.rate(), kNominal * (1 + (c.server.ppm + c.server.ppmPerMinute * 3) * 1e-6),
                c.rateWithin);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameClockTracking,
    ::testing::Values(
        // A steady server gives one straight line: nothing the estimates do moves it.
        TrackingCase{"SteadyServerWithJitterAndWander", {0, 0, 2, 1.5}, 0, 3.5, 0},
        TrackingCase{
            "AcrossTheFrameCounterWrap", {0, 0, 2, 1.5, 7, 0xFFFFFFFFu - 100 * kPeriod}, 0, 3.5, 0},
        TrackingCase{"AFastCrystal", {100, 0, 2, 1}, 20, 5, 0.2},
        TrackingCase{"ASlowCrystal", {-60, 0, 2, 1}, 20, 5, 0.2},
        TrackingCase{"ADriftingRate", {0, 2, 2, 1}, 20, 5, 0.3}),
    [](const auto& testInfo) { return testInfo.param.name; });

TEST(FrameClockTest, ASteadyServersMappingStaysOnTheAnchorsLine) {
    // Exactly the nominal line through the first reading, however the
    // estimates jitter and wander within a couple of frames.
    FrameClock clock;
    FrameClock::Reading anchor{};
    double farthest = 0;
    run(clock, {0, 0, 1.5, 1}, 60, [&](const Period& period, const FrameMapping&) {
        if (clock.anchors() == 1 && anchor.frames == 0) anchor = period.reading;
        const std::int64_t later = period.reading.time + 50'000'000;
        const double onLine = anchor.frame + static_cast<double>(later - anchor.time) * 48e-6;
        farthest = std::max(farthest, std::abs(clock.mapping().exactFrameOf(later) - onLine));
    });
    EXPECT_LT(farthest, 1e-3);
}

struct AnchorCase {
    std::string name;
    // What happens to the period after two steady seconds.
    std::function<void(FrameClock&, FrameClock::Reading&)> upset;
    bool anchorsAfresh;
};

void PrintTo(const AnchorCase& c, std::ostream* out) {
    *out << c.name;
}

class FrameClockAnchoring : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(FrameClockAnchoring, StartsAfreshOnlyWhenTheLineIsBroken) {
    const AnchorCase& c = GetParam();
    FrameClock clock;
    FrameClock::Reading next{};
    run(clock, {0, 0, 2, 1}, 2,
        [&](const Period& period, const FrameMapping&) { next = period.reading; });
    next.frame += kPeriod;
    next.time += 5'333'333;
    c.upset(clock, next);
    clock.observe(next);
    EXPECT_EQ(clock.anchors(), c.anchorsAfresh ? 2u : 1u);
    if (c.anchorsAfresh) {
        EXPECT_EQ(clock.mapping().frameOf(next.time), next.frame);
        EXPECT_EQ(clock.mapping().frameOf(next.time + 1'000'000'000), next.frame + 48000);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameClockAnchoring,
    ::testing::Values(
        AnchorCase{"AskedTo", [](FrameClock& clock, FrameClock::Reading&) { clock.reanchor(); },
                   true},
        AnchorCase{"FramesSkipped", [](FrameClock&, FrameClock::Reading& r) { r.frame += kPeriod; },
                   true},
        AnchorCase{"TheCounterNotContinuing",
                   [](FrameClock&, FrameClock::Reading& r) { r.frame -= 1; }, true},
        // The counter goes on, but the time is 5 periods on (a stalled server).
        AnchorCase{"FarOffItsTime",
                   [](FrameClock&, FrameClock::Reading& r) { r.time += 5 * 5'333'333; }, true},
        AnchorCase{"LateByLessThanTheLimit",
                   [](FrameClock&, FrameClock::Reading& r) { r.time += 3 * 5'333'333; }, false}),
    [](const auto& testInfo) { return testInfo.param.name; });

TEST(FrameMappingTest, FrameOfRoundsToTheNearestFrameOfTheServersCounter) {
    const FrameMapping mapping{1000, 4294967295.0, 48e-6};
    EXPECT_EQ(mapping.frameOf(1000), 0xFFFFFFFFu);
    EXPECT_EQ(mapping.frameOf(1000 + 10'416), 0xFFFFFFFFu);  // 0.49998 frames on
    EXPECT_EQ(mapping.frameOf(1000 + 10'417), 0u);           // 0.50002: wrapped
    EXPECT_EQ(mapping.frameOf(1000 - 1'000'000'000), 0xFFFFFFFFu - 48000);
    EXPECT_EQ(mapping.shifted(2.5).frameOf(1000), 2u);  // halves round up
}

}  // namespace
}  // namespace trelvo
