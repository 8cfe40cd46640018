/*
 * Feeds a PlayerClock chosen times and checks the tick position, due times and markers it derives
 * from them. start ties a time to a tick, update moves the position on and passes markers on the
 * way, and timeOfTick goes back from tick to time. The figures rest on 256 ticks per beat, so 120
 * bpm gives 512 ticks a second.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "midi/PlayerClock.h"
#include "model/Markers.h"
#include "model/TimeConversion.h"

namespace trelvo {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr ClockTime kStart = seconds(3);

class PlayerClockTest : public ::testing::Test {
protected:
    // The tempo goes in first and is the head of the marker list, whose value some tests overwrite
    // before calling start.
    PlayerClockTest() {
        addMarker(project, MarkerType::Tempo, 0, 120, 0);
        addMarker(project, MarkerType::Signature, 0, 1, 4);
    }
    void addTempo(std::uint32_t position, std::uint16_t bpm) {
        addMarker(project, MarkerType::Tempo, position, bpm, 0);
        computeTempoTimes(project);
    }

    Project project;
    PlayerClock clock{project};
};

struct RateCase {
    std::uint16_t bpm;
    std::int32_t microsecondsPerTick;
    Tick ticksPerSecond;
};

TEST_F(PlayerClockTest, TheTempoSetsTheRateAndTheTickLength) {
    // 0 comes only from a damaged file and counts as 1.
    const RateCase cases[] = {
        {120, 1953, 512}, {60, 3906, 256}, {240, 976, 1024}, {97, 2416, 413}, {0, 234375, 4}};
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.bpm);
        project.markers.head()->value = c.bpm;
        clock.start(kStart, 100);
        EXPECT_EQ(clock.microsecondsPerTick(), c.microsecondsPerTick);
        EXPECT_TRUE(clock.update(kStart + seconds(1)));
        EXPECT_EQ(clock.position(), 100 + c.ticksPerSecond);
    }
}

TEST_F(PlayerClockTest, DueTimesAreTheFirstInstantThePositionReachesTheTick) {
    project.markers.head()->value = 97;  // a tick of 2416.237... microseconds
    clock.start(kStart, 0);
    // Tick 1000 falls 2416237113.4 ns after the start and has to be rounded up. Rounded down, it
    // would be due while the position still reads 999.
    const ClockTime due = clock.timeOfTick(1000);
    clock.update(due - std::chrono::nanoseconds(1));
    EXPECT_EQ(clock.position(), 999);
    clock.update(due);
    EXPECT_EQ(clock.position(), 1000);
    // Nothing is due before playing started.
    EXPECT_EQ(clock.timeOfTick(-50), kStart);
}

TEST_F(PlayerClockTest, ATempoChangeTakesEffectAtItsMarkersOwnTime) {
    addTempo(1024, 60);
    clock.start(kStart, 0);
    EXPECT_TRUE(clock.takeMarkersChanged());

    // Noticed 100 ms after the marker was reached at 2 s: those 100 ms run
    // at the new tempo.
    clock.update(kStart + milliseconds(2100));
    // 100 ms at 256 ticks a second are 25.6 ticks, cut to 25; the old tempo would give 51.
    EXPECT_EQ(clock.position(), 1024 + 25);
    EXPECT_EQ(clock.tempo(), 60U);
    EXPECT_EQ(clock.microsecondsPerTick(), 3906);
    EXPECT_TRUE(clock.takeMarkersChanged());
    EXPECT_EQ(clock.timeOfTick(1536), kStart + seconds(4));
    // A tick the change left behind keeps its time on the old tempo.
    EXPECT_EQ(clock.timeOfTick(1000), kStart + 1000 * std::chrono::nanoseconds(1953125));

    // However often the clock is read, the position is the same.
    PlayerClock often(project);
    often.start(kStart, 0);
    for (ClockTime t = kStart; t <= kStart + seconds(5); t += milliseconds(7))
        often.update(t);
    // Steps of 7 ms miss the 5 s mark, so both clocks get a last update at the same instant.
    often.update(kStart + seconds(5));
    clock.update(kStart + seconds(5));
    EXPECT_EQ(often.position(), clock.position());
    EXPECT_EQ(clock.position(), 1024 + 3 * 256);
}

TEST_F(PlayerClockTest, EachMarkerKindAdvancesAtMostOncePerUpdate) {
    Marker* s2 = addMarker(project, MarkerType::Signature, 256, 2, 3);
    Marker* s3 = addMarker(project, MarkerType::Signature, 512, 3, 7);
    Marker* text = addMarker(project, MarkerType::Text, 300, 0, 0);
    clock.start(kStart, 0);
    clock.takeMarkersChanged();
    // Tick 1024 lies past all three markers, but the signature moves on by one marker per update,
    // so repeating the same time still changes it until it has caught up.
    clock.update(kStart + seconds(2));  // 1024
    EXPECT_EQ(clock.markers().signature, s2);
    EXPECT_EQ(clock.markers().text, text);
    EXPECT_TRUE(clock.takeMarkersChanged());
    clock.update(kStart + seconds(2));
    EXPECT_EQ(clock.markers().signature, s3);
    EXPECT_TRUE(clock.takeMarkersChanged());
    clock.update(kStart + seconds(2));
    EXPECT_FALSE(clock.takeMarkersChanged());
}

TEST_F(PlayerClockTest, AClockReadingBeforeTheSegmentStartIsAnError) {
    clock.start(kStart, 700);
    EXPECT_FALSE(clock.update(kStart - milliseconds(1)));
    EXPECT_EQ(clock.position(), 700);
    EXPECT_TRUE(clock.update(kStart));
}

TEST_F(PlayerClockTest, TheLoopJumpStartsAtTheLoopEndsTimeWithTheTempoOfTheLoopStart) {
    addTempo(2048, 60);
    clock.start(kStart, 0);
    clock.takeLoopSnapshot(0);
    clock.update(kStart + seconds(4));  // 2048, where 60 bpm begins
    // 4096 is reached at 4 s + 2048 ticks at 60 bpm = 12 s.
    const ClockTime now = kStart + seconds(12) + milliseconds(250);
    clock.update(now);
    EXPECT_EQ(clock.position(), 4096 + 64);
    // The 250 ms past the loop end are counted again at the tempo of the loop start, so 64 ticks
    // become 128. Starting from the loop end's own time rather than from now keeps a late wake-up
    // from shifting the loop.
    EXPECT_EQ(clock.jumpToLoopStart(4096, now), kStart + seconds(12));
    EXPECT_EQ(clock.tempo(), 120U);
    EXPECT_EQ(clock.position(), 128);
    EXPECT_EQ(clock.timeOfTick(256), kStart + seconds(12) + milliseconds(500));
    EXPECT_EQ(clock.floorTime(), kStart + seconds(12));
}

struct LatencyCase {
    int milliseconds;
    std::uint16_t bpm;
    Tick ticks;
};

TEST_F(PlayerClockTest, LatencyInTicksTruncatesTowardZero) {
    const LatencyCase cases[] = {
        {20, 120, 10}, {-20, 120, -10}, {7, 60, 1}, {0, 240, 0}, {1000, 240, 1024}};
    for (const LatencyCase& c : cases) {
        SCOPED_TRACE(c.milliseconds);
        project.markers.head()->value = c.bpm;
        clock.start(kStart, 0);
        // -20 ms at 120 bpm is -10.24 ticks, which gives -10 where rounding down would give -11.
        EXPECT_EQ(clock.latencyTicks(c.milliseconds), c.ticks);
    }
}

}  // namespace
}  // namespace trelvo
