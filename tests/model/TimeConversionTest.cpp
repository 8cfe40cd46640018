/*
 * Checks the conversion between song ticks and song time across tempo markers, and between SMPTE
 * fields and time. A beat is 256 ticks and a second 600 time units, so a beat takes 36000 / bpm
 * units. computeTempoTimes has to run after markers are added: it gives the tempo markers their
 * start times, which the conversions then count from, and builds the index that speeds up the
 * search. The last tests compare that search with the plain walk along the marker list, which must
 * give the same results when the index is out of date or could not be allocated.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "model/Markers.h"
#include "model/TimeConversion.h"
#include "platform/memory/Allocation.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

class TimeConversionTest : public ::testing::Test {
protected:
    Project& project() { return song.project; }

    // Returns the marker so that a test can read its time after computeTempoTimes, or set one
    // beforehand to see whether it is overwritten.
    Marker* tempo(std::uint32_t position, std::uint16_t bpm) {
        return addMarker(project(), MarkerType::Tempo, position, bpm, 0);
    }

    test::TestProject song;
};

// At 120 a beat takes 300 units, at 60 it takes 600. Tick 3072 is four beats past the second
// marker, so its time is 2400 + 4 * 600 = 4800. The way back gives the same ticks because all the
// values fall on whole beats.
TEST_F(TimeConversionTest, ConvertsThroughTwoTempos) {
    tempo(0, 120);
    Marker* second = tempo(2048, 60);
    computeTempoTimes(project());
    EXPECT_EQ(second->time, 2400u);  // 8 beats at 120
    EXPECT_EQ(tickToTime(project(), 256), 300u);
    EXPECT_EQ(tickToTime(project(), 3072), 4800u);
    EXPECT_EQ(timeToTick(project(), 4800), 3072);
    EXPECT_EQ(timeToTick(project(), 300), 256);
}

TEST_F(TimeConversionTest, AMarkerTakesOverOnlyPastItsPosition) {
    // Marker times count whole beats, so at an unaligned marker the two
    // segments disagree: the walk keeps the earlier one up to the position.
    tempo(0, 120);
    // 2148 / 256 is a little over 8 beats; the 8 whole ones give 8 * 300 = 2400 on top of the
    // SMPTE start of 6000.
    Marker* second = tempo(2148, 60);
    project().smpteStart = 6000;
    computeTempoTimes(project());
    EXPECT_EQ(second->time, 6000u + 2400);
    struct Case {
        Tick tick;
        SongTime time;
    };
    // The expected values keep the order of the integer divisions, since rounding at another point
    // could give other results. At 2148 it is 2148 * 60 / 120 = 1074, then 1074 * 600 / 256 =
    // 2517, so 8517. One tick later the count starts from the second marker's 8400 and gives 8402:
    // the time steps back there.
    const Case cases[] = {
        {-100, 6000},
        {0, 6000},
        {2147, 6000 + 2147 * 60 / 120 * 600 / 256},
        {2148, 6000 + 2148 * 60 / 120 * 600 / 256},  // still the first
        {2149, 8400 + 1 * 60 / 60 * 600 / 256},
        {2148 + 1024, 8400 + 1024 * 60 / 60 * 600 / 256},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tickToTime(project(), c.tick), c.time) << c.tick;

    EXPECT_EQ(timeToTick(project(), 5999), 0);  // before the first marker's time
    EXPECT_EQ(timeToTick(project(), 6000), 0);
    EXPECT_EQ(timeToTick(project(), 8400), 2048);  // equal time: still the first
    // 60 units past the marker at tempo 60 are a tenth of a beat, 25.6 ticks, cut to 25. The
    // result is 2148 + 25 = 2173.
    EXPECT_EQ(timeToTick(project(), 8460), 2148 + 1 * 60 * 256 / 600);
}

// Of two tempos at position 0 the one added later is in force, so it gets the SMPTE start as its
// time. The next marker is four beats on: 600 + 4 * 300 = 1800.
TEST_F(TimeConversionTest, TimesStartAtTheTempoInForceAtZero) {
    Marker* early = tempo(0, 100);
    Marker* first = tempo(0, 120);
    Marker* later = tempo(1024, 90);
    project().smpteStart = 600;
    early->time = 77;
    computeTempoTimes(project());
    EXPECT_EQ(early->time, 77u);  // not in force: left alone
    EXPECT_EQ(first->time, 600u);
    EXPECT_EQ(later->time, 600u + 4 * 36000 / 120);
}

// Without a tempo to start from there is nothing to count with, so even tick 1000, well past the
// marker at 256, converts to 0. The marker's own time is left untouched.
TEST_F(TimeConversionTest, WithoutATempoAtZeroEverythingIsZero) {
    Marker* late = tempo(256, 120);
    late->time = 55;
    computeTempoTimes(project());
    EXPECT_EQ(late->time, 55u);
    EXPECT_EQ(tickToTime(project(), 1000), 0u);
    EXPECT_EQ(timeToTick(project(), 1000), 0);
}

// A tempo of 0 can't be divided by, so it is taken as 1, which makes a beat 36000 units long. The
// following marker shows that the substitute is used for marker times as well as for single
// conversions.
TEST_F(TimeConversionTest, TempoZeroCountsAsOneBeatPerMinute) {
    tempo(0, 0);
    Marker* second = tempo(1024, 120);
    computeTempoTimes(project());
    EXPECT_EQ(second->time, 4u * 36000);  // four beats of a minute each
    EXPECT_EQ(tickToTime(project(), 256), 36000u);
    EXPECT_EQ(timeToTick(project(), 36000), 256);
    EXPECT_EQ(tickToTime(project(), 1024 + 256), 4u * 36000 + 300);
    EXPECT_EQ(timeToTick(project(), 4 * 36000 + 300), 1024 + 256);
}

TEST_F(TimeConversionTest, LongSongsAreConvertedIn64Bits) {
    tempo(0, 120);
    Marker* far = tempo(40'000'000, 120);  // 156250 beats: beats x 36000 passes 32 bits
    computeTempoTimes(project());
    EXPECT_EQ(far->time, 46'875'000u);
    // 20 hours in: the 32-bit formula would have wrapped after 7.7 hours of one tempo.
    EXPECT_EQ(tickToTime(project(), 40'000'000 + 36'000'000), 46'875'000u + 42'187'500u);
    EXPECT_EQ(timeToTick(project(), 46'875'000u + 42'187'500u), 76'000'000);

    // The old map has to go first, or its tempo of 120 would still be there. At 40 a beat takes
    // 900 units, about 3.5 for a tick, so the largest tick lies beyond the range of SongTime and
    // the result is held at the maximum instead of wrapping.
    freeMarkers(project());
    tempo(0, 40);
    computeTempoTimes(project());
    EXPECT_EQ(tickToTime(project(), std::numeric_limits<Tick>::max()),
              std::numeric_limits<SongTime>::max());
    freeMarkers(project());
    // At 240 a unit is worth 256 / 150, about 1.7 ticks, so in this direction it is Tick that runs
    // out and must be held at its maximum.
    tempo(0, 240);
    computeTempoTimes(project());
    EXPECT_EQ(timeToTick(project(), std::numeric_limits<SongTime>::max()),
              std::numeric_limits<Tick>::max());
}

TEST_F(TimeConversionTest, SmpteFieldsToTime) {
    struct Case {
        std::uint8_t rate;
        int h, m, s, f;
        SongTime time;
    };
    // Rates 0, 1 and 2 are 24, 25 and 30 frames a second, so a frame is 25, 24 or 20 units. Row
    // one is an hour, 2160000, plus 12 * 24 = 288; row two ends in 3 * 25 = 75.
    const Case cases[] = {
        {1, 1, 0, 0, 12, 2160288},
        {0, 0, 1, 2, 3, 36000 + 1200 + 75},
        {2, 0, 0, 0, 29, 580},
        {3, 0, 0, 1, 10, 600},  // unknown rate: no frames
        {0, 0, 0, 0, -1, 0},    // a negative total counts as 0
        {0, 127, 0, 0, 0, 127u * 2160000},
    };
    for (const Case& c : cases) {
        project().frameRateIndex = c.rate;
        EXPECT_EQ(smpteToTime(project(), c.h, c.m, c.s, c.f), c.time) << c.h << ":" << c.f;
    }
}

TEST_F(TimeConversionTest, FramesWithinTheSecond) {
    // 599 is the last unit of a second: 599 / 25 = 23, 599 / 24 = 24 and 599 / 20 = 29. At 600 the
    // next second begins, so the count is back at 0. The unknown rate 3 gives 0 throughout.
    const std::pair<std::uint8_t, int> lastFrame[] = {{0, 23}, {1, 24}, {2, 29}, {3, 0}};
    for (auto [rate, frame] : lastFrame) {
        project().frameRateIndex = rate;
        EXPECT_EQ(timeToFrames(project(), 599), frame) << int{rate};
        EXPECT_EQ(timeToFrames(project(), 600), 0);
    }
}

// --- The index of long tempo maps ----------------------------------------

class TempoIndexTest : public TimeConversionTest {
protected:
    // A map with ties, unaligned positions, an occasional tempo of 0 and
    // other marker types between the tempo markers.
    static void buildMap(Project& into, std::mt19937& random, int count, bool inOrder) {
        freeMarkers(into);
        // A tempo at position 0 comes first, because without one all conversions would give 0 and
        // any comparison would pass.
        addMarker(into, MarkerType::Tempo, 0, 120, 0);
        std::uint32_t position = 0;
        for (int i = 0; i < count; ++i) {
            // One step in four doesn't advance, which puts several markers on the same position.
            // Each random number is drawn in a fixed order, so equal seeds build equal maps.
            position += random() % 4 == 0 ? 0 : random() % 3000;
            const auto type = static_cast<MarkerType>(random() % 3);
            const auto bpm =
                static_cast<std::uint16_t>(random() % 50 == 0 ? 0 : 40 + random() % 200);
            Marker* m = addMarker(into, type, position, bpm, 4);
            if (!inOrder) {  // out of place
                // Writes the position without moving the marker in the list, so the list is no
                // longer sorted. The change bypasses the list, which has to be told with touch()
                // that an index built earlier no longer fits.
                m->position = random() % 2'000'000;
                into.markers.touch();
            }
        }
    }

    void buildMap(std::mt19937& random, int count, bool inOrder) {
        buildMap(project(), random, count, inOrder);
        computeTempoTimes(project());
    }

    struct Results {
        std::vector<SongTime> times;
        std::vector<Tick> ticks;
        bool operator==(const Results&) const = default;
    };

    static Results convertAll(const Project& from, const std::vector<Tick>& ticks,
                              const std::vector<SongTime>& times) {
        Results r;
        for (Tick t : ticks)
            r.times.push_back(tickToTime(from, t));
        for (SongTime t : times)
            r.ticks.push_back(timeToTick(from, t));
        return r;
    }
    Results convertAll(const std::vector<Tick>& ticks, const std::vector<SongTime>& times) {
        return convertAll(project(), ticks, times);
    }

    bool indexed() {
        const MarkerList& list = project().markers;
        // The index remembers the revision it was built for. Any change that raises the list's
        // revision makes it invalid without having to clear it.
        return list.tempoIndex().validAt(list.revision());
    }
};

TEST_F(TempoIndexTest, SearchFindsWhatTheWalkFinds) {
    std::mt19937 random(11);
    for (int round = 0; round < 40; ++round) {
        // Every fourth round uses a list out of order. The index must be built for that too, and
        // must then choose the same marker as the walk does.
        const bool inOrder = round % 4 != 3;
        buildMap(random, 20 + round * 25, inOrder);
        ASSERT_TRUE(indexed());
        std::vector<Tick> ticks{0, 1, -1};
        std::vector<SongTime> times{0, 1, std::numeric_limits<SongTime>::max()};
        // Probes one step before, at and after each marker, where a search is most likely to pick
        // the wrong neighbour. For a marker at 0 this also tries tick -1, and a time of 0 minus 1
        // wraps to the largest SongTime.
        for (Marker* m = project().markers.head(); m != nullptr; m = m->next) {
            for (int d : {-1, 0, 1}) {
                ticks.push_back(static_cast<Tick>(m->position) + d);
                times.push_back(m->time + static_cast<SongTime>(d));
            }
        }
        for (int i = 0; i < 200; ++i) {
            ticks.push_back(static_cast<Tick>(random() % 3'000'000));
            times.push_back(random() % 100'000'000);
        }
        const Results searched = convertAll(ticks, times);
        project().markers.touch();  // out of date: the conversions walk
        // Without this check a still valid index would answer both times, and the comparison would
        // prove nothing.
        ASSERT_FALSE(indexed());
        ASSERT_EQ(searched, convertAll(ticks, times)) << "round " << round;
    }
}

TEST_F(TempoIndexTest, ChangesAfterTheLastRecomputationAreSeen) {
    std::mt19937 random(3);
    buildMap(random, 100, true);
    Marker* last = project().markers.head();
    while (last->next != nullptr)
        last = last->next;
    const std::uint32_t beyond = last->position + 2560;
    // Adding a marker puts the index out of date, so the walk finds it at once. Its time is still
    // 0, so one beat past it converts to 600 and nothing more.
    Marker* added = tempo(beyond, 60);  // time 0 until recomputed
    EXPECT_EQ(tickToTime(project(), static_cast<Tick>(beyond) + 256), 600u);
    // The tempo is read from the marker itself at conversion time, so the new value counts without
    // touch() or a recomputation.
    added->value = 120;  // a tempo change alone doesn't move the search
    EXPECT_EQ(tickToTime(project(), static_cast<Tick>(beyond) + 256), 300u);
}

TEST_F(TempoIndexTest, WithoutMemoryForTheIndexTheWalkAnswers) {
    std::mt19937 random(5);
    buildMap(random, 200, true);
    const std::vector<Tick> ticks{0, 1000, 100'000, 400'000};
    const std::vector<SongTime> times{0, 5000, 500'000, 5'000'000};
    const Results searched = convertAll(ticks, times);
    ASSERT_TRUE(indexed());

    test::TestProject other;
    std::mt19937 again(5);
    // Builds the map without computing times, so the markers are allocated before memory is
    // refused. What fails inside the scope is the index alone; the marker times are still
    // computed.
    buildMap(other.project, again, 200, true);
    {
        const auto scope = AllocationFailureScope::failAll();
        computeTempoTimes(other.project);
    }
    const MarkerList& list = other.project.markers;
    EXPECT_FALSE(list.tempoIndex().validAt(list.revision()));
    EXPECT_EQ(convertAll(other.project, ticks, times), searched);
    // The index is a mere aid to speed, so its absence isn't reported to the user.
    EXPECT_TRUE(other.requester.messages().empty());
}

}  // namespace
}  // namespace trelvo
