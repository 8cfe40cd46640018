/*
 * Checks the rounding of single positions first, through tables of expected slots for straight and
 * triplet grids, and then what quantizing does to a whole event list. The list tests build a
 * sequence, quantize it in place and compare either all events or only their positions. Together
 * they fix which events a mode may move, that marks survive, and that the list is in position
 * order afterwards.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "editing/NoteQuantize.h"
#include "editing/NoteTestSupport.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

using test::controller;
using test::marked;
using test::noteOff;
using test::noteOn;

// The grid is an exponent: step 1 << 8 = 256 ticks on the straight grid, with a triplet period of
// twice that.
constexpr int kQuarter = 8;

TEST(QuantizeTarget, StraightGridRoundsHalvesUpAndTruncatesBelowZero) {
    struct Case {
        int grid;
        Tick position;
        Tick target;
    };
    // The expected slots follow from counting half steps with division towards zero and raising
    // odd counts by one. 383 / 128 = 2 gives slot 1 at 256, while 384 / 128 = 3 becomes 4 and
    // gives 512. Below zero, -200 / 128 = -1 becomes 0, and -511 / 128 = -3 becomes -2, which is
    // -256. At INT_MAX rounding up would need 2^31, one more than a Tick of int size holds, so the
    // slot below is expected.
    const Case cases[] = {
        {kQuarter, 383, 256},
        {kQuarter, 384, 512},
        {kQuarter, -200, 0},
        {kQuarter, -300, -256},
        {kQuarter, 0, 0},
        {kQuarter, 127, 0},
        {kQuarter, 128, 256},
        {kQuarter, -255, 0},
        {kQuarter, -256, -256},
        {kQuarter, -384, -256},
        {kQuarter, -385, -256},
        {kQuarter, -511, -256},
        {kQuarter, -512, -512},
        {6, 31, 0},
        {6, 32, 64},
        {6, 100, 128},  // 1/16
        {1, 0, 0},
        {1, 1, 2},
        {1, 3, 4},                           // 1/512: every odd tick rounds up
        {kQuarter, INT_MAX, INT_MAX - 255},  // held below the largest tick
    };
    for (const Case& c : cases)
        EXPECT_EQ(quantizeTarget(c.position, c.grid, false), c.target)
            << "grid " << c.grid << " at " << c.position;
}

TEST(QuantizeTarget, TripletGridHasFourSlotsPerPeriod) {
    struct Case {
        int grid;
        Tick from;
        Tick to;
        Tick target;
    };
    // Offsets in the period of two quarters (512 ticks); the fourth slot lies
    // two ticks before the next period.
    const Case cases[] = {
        {kQuarter, 0, 84, 0},
        {kQuarter, 85, 254, 170},
        {kQuarter, 255, 424, 340},
        {kQuarter, 425, 511, 510},
        {kQuarter, 512, 596, 512},
        {kQuarter, 1024 + 425, 1024 + 511, 1534},
        {kQuarter, -169, -1, 0},
        {kQuarter, -339, -170, -170},
        {kQuarter, -509, -340, -340},
        {kQuarter, -511, -510, -510},
        {7, 0, 41, 0},
        {7, 42, 125, 85},
        {7, 126, 209, 170},
        {7, 210, 255, 255},  // 1/8: 85
        {6, 0, 20, 0},
        {6, 21, 62, 42},
        {6, 63, 104, 84},
        {6, 105, 127, 126},  // 1/16: 42
        {4, 0, 4, 0},
        {4, 5, 14, 10},
        {4, 25, 31, 30},  // 1/64: 10
        {1, 0, 3, 0},     // one-tick slots: as it is
    };
    for (const Case& c : cases) {
        // Both ends of a range are included, so neighbouring rows pin the exact tick where the
        // target changes.
        for (Tick p = c.from; p <= c.to; ++p) {
            // For grid 1 the target column is ignored, since every position is its own slot there.
            const Tick expected = c.grid == 1 ? p : c.target;
            ASSERT_EQ(quantizeTarget(p, c.grid, true), expected)
                << "grid " << c.grid << " at " << p;
        }
    }
}

// Zero and negative grids both mean no grid, and the position comes back unchanged.
TEST(QuantizeTarget, FreeGridLeavesPositions) {
    EXPECT_EQ(quantizeTarget(383, 0, false), 383);
    EXPECT_EQ(quantizeTarget(383, 0, true), 383);
    EXPECT_EQ(quantizeTarget(383, -1, false), 383);
}

// The result is the midpoint of position and target, cut towards zero: 200 with target 256 gives
// 228, 101 with target 0 gives 50, and -201 with target 0 gives -100. Starts and Ends both return
// the full target here; they differ only in which events they pick.
TEST(QuantizeTarget, StartsNearerGoesHalfWay) {
    EXPECT_EQ(quantizedPosition(100, kQuarter, QuantizeMode::StartsNearer, false), 50);
    EXPECT_EQ(quantizedPosition(200, kQuarter, QuantizeMode::StartsNearer, false), 228);
    EXPECT_EQ(quantizedPosition(101, kQuarter, QuantizeMode::StartsNearer, false), 50);
    EXPECT_EQ(quantizedPosition(-201, kQuarter, QuantizeMode::StartsNearer, false), -100);
    EXPECT_EQ(quantizedPosition(300, kQuarter, QuantizeMode::StartsNearer, true), 320);
    EXPECT_EQ(quantizedPosition(383, kQuarter, QuantizeMode::Starts, false), 256);
    EXPECT_EQ(quantizedPosition(383, kQuarter, QuantizeMode::Ends, false), 256);
}

class NoteQuantize : public ::testing::Test {
protected:
    test::TestProject song;

    Sequence& sequenceWith(const std::vector<Event>& events) {
        // The start of 1000 is no multiple of 256, yet the expected positions take no account of
        // it: the grid applies to event positions as stored.
        return *test::addSequenceWith(song.project, 0, 1000, events);
    }
};

// The note-on at 200 goes to 256 and so passes the events at 210, 230 and 240, which is why a sort
// must follow. The marked note-offs and the controller stay, as does the unmarked note-on.
TEST_F(NoteQuantize, StartsMovesMarkedNoteOnsAndSorts) {
    Sequence& s = sequenceWith({marked(noteOn(100, 60)), marked(noteOn(200, 61)), noteOn(210, 62),
                                marked(noteOff(230, 60)), marked(controller(240, 7, 1)),
                                marked(noteOff(300, 61))});
    quantizeNotes(s, kQuarter, QuantizeMode::Starts, false);
    EXPECT_EQ(test::eventsOf(s),
              (std::vector<Event>{marked(noteOn(0, 60)), noteOn(210, 62), marked(noteOff(230, 60)),
                                  marked(controller(240, 7, 1)), marked(noteOn(256, 61)),
                                  marked(noteOff(300, 61))}));
}

TEST_F(NoteQuantize, EndsMovesMarkedNoteOffsEvenBeforeTheirNoteOns) {
    Sequence& s = sequenceWith({marked(noteOn(100, 60)), marked(noteOff(120, 60)),
                                marked(noteOn(300, 61)), noteOff(600, 61)});
    // No minimum length is kept: the note-off at 120 goes to 0, ahead of its note-on at 100, and
    // the sort puts it first.
    quantizeNotes(s, kQuarter, QuantizeMode::Ends, false);
    EXPECT_EQ(test::eventsOf(s),
              (std::vector<Event>{marked(noteOff(0, 60)), marked(noteOn(100, 60)),
                                  marked(noteOn(300, 61)), noteOff(600, 61)}));
}

TEST_F(NoteQuantize, NearerAndTripletModes) {
    Sequence& s = sequenceWith({marked(noteOn(100, 60)), marked(noteOn(200, 61)),
                                marked(noteOff(400, 60)), marked(noteOff(401, 61))});
    quantizeNotes(s, kQuarter, QuantizeMode::StartsNearer, false);
    EXPECT_EQ(test::positionsOf(s), (std::vector<Tick>{50, 228, 400, 401}));
    // This second pass needs the marks to have survived the first. 400 and 401 both round to the
    // triplet slot 340, and the starts at 50 and 228 stay.
    quantizeNotes(s, kQuarter, QuantizeMode::Ends, true);
    EXPECT_EQ(test::positionsOf(s), (std::vector<Tick>{50, 228, 340, 340}));
}

TEST_F(NoteQuantize, FreeGridMovesNothing) {
    Sequence& s = sequenceWith({marked(noteOn(100, 60)), marked(noteOff(120, 60))});
    quantizeNotes(s, 0, QuantizeMode::Starts, false);
    quantizeNotes(s, 0, QuantizeMode::Ends, true);
    EXPECT_EQ(test::positionsOf(s), (std::vector<Tick>{100, 120}));
}

}  // namespace
}  // namespace trelvo
