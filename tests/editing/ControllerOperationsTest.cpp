/*
 * Tests the operations on controller events: finding the step at a position, marking a lane,
 * thinning values onto a grid and smoothing them. Each test builds a sequence from a list of
 * events, calls an operation on it and compares the events read back. Reduce and smooth change
 * only marked events and pass over notes. An alias must be left alone by all of them, and a last
 * test compares reduce and smooth with plain reference versions on random input.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "editing/ControllerOperations.h"
#include "editing/ControllerTestSupport.h"
#include "model/EventList.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

using test::controller;
using test::markedEvent;
using test::noteOff;
using test::noteOn;

class ControllerOperations : public ::testing::Test {
protected:
    test::TestProject song;

    // The reference points into song, so it is valid only as long as the fixture's project. Table
    // tests make a fresh project for each row instead.
    Sequence& sequenceWith(const std::vector<Event>& events, Tick start = 0) {
        return *test::sequenceHolding(song.project, start, events);
    }
};

// The two parts of an event that reduce may change, so that a table row stays short.
struct Placed {
    Tick position;
    int value;
    bool operator==(const Placed&) const = default;
};

// GoogleTest finds this function by the type of its argument and prints a mismatch as 20@0 instead
// of raw bytes.
void PrintTo(const Placed& p, std::ostream* out) {
    *out << p.value << "@" << p.position;
}

std::vector<Placed> placedOf(const Sequence& sequence) {
    std::vector<Placed> placed;
    for (const Event& e : test::eventsOf(sequence))
        placed.push_back({e.position, e.data2});
    return placed;
}

// Works on its own copy and returns it, so the result can be used directly in a table row.
std::vector<Event> allMarked(std::vector<Event> events) {
    for (Event& e : events)
        e.marked = 1;
    return events;
}

TEST_F(ControllerOperations, FindControllerAtGivesTheStepAroundAnAbsolutePosition) {
    // Sequence at 1000; lane 7 has steps at 0, 100 and 300, other events between.
    Sequence& s = sequenceWith({controller(0, 7, 1), controller(50, 1, 2), controller(100, 7, 3),
                                test::pitchBend(200, 4), controller(300, 7, 5)},
                               1000);
    struct Case {
        Tick position;
        int at;         // value of the event found, -1 none
        int following;  // value of the step's end, -1 none
    };
    // Positions are absolute, so 1099 is tick 99 of the sequence: still in the step that began at
    // 0 with value 1 and ends at the event with value 3. At 1100 the next step begins. Before the
    // sequence there is no step, but the first event is still given as following; after the last
    // event nothing follows.
    const Case cases[] = {
        {999, -1, 1}, {1000, 1, 3},  {1099, 1, 3},  {1100, 3, 5},
        {1250, 3, 5}, {1300, 5, -1}, {9999, 5, -1},
    };
    for (const Case& c : cases) {
        const ControllerHit hit = findControllerAt(c.position, 7, s);
        EXPECT_EQ(hit.event ? hit.event->data2 : -1, c.at) << c.position;
        EXPECT_EQ(hit.following ? hit.following->data2 : -1, c.following) << c.position;
    }
    const ControllerHit bend = findControllerAt(1250, kPitchBendLane, s);
    // Stops the test here on null, since the next line reads through the pointer.
    ASSERT_NE(bend.event, nullptr);
    EXPECT_EQ(bend.event->data2, 4);
    EXPECT_EQ(findControllerAt(1250, 10, s).event, nullptr);
}

TEST_F(ControllerOperations, FindControllerAtLeavesAnAliasAlone) {
    Sequence& s = sequenceWith({controller(0, 7, 1)});
    // The alias starts at 5000, where its original's first event would be found if the search went
    // through to it.
    Sequence* alias = test::addAlias(song.project, 1, s, 5000);
    EXPECT_EQ(findControllerAt(5000, 7, *alias).event, nullptr);
}

TEST_F(ControllerOperations, ClickingALaneLabelMarksOnlyThatLane) {
    Sequence& s = sequenceWith({markedEvent(noteOn(0, 60)), markedEvent(controller(0, 1, 1)),
                                controller(5, 7, 2), Event{6, 0xB3, 7, 3, 0},
                                markedEvent(test::pitchBend(7, 4)), noteOff(9, 60)});
    // Marking replaces the earlier marks: the note, controller 1 and the bend lose theirs. The
    // event with status 0xB3 is on another channel but has number 7, so it is marked too.
    markControllerLane(s, 7);
    std::vector<int> marks;
    for (const Event& e : test::eventsOf(s))
        marks.push_back(e.marked);
    EXPECT_EQ(marks, (std::vector<int>{0, 0, 1, 1, 0, 0}));

    // This lane takes in controllers of any number, but neither the bend nor the notes.
    markControllerLane(s, kAnyControllerLane);
    marks.clear();
    for (const Event& e : test::eventsOf(s))
        marks.push_back(e.marked);
    EXPECT_EQ(marks, (std::vector<int>{0, 1, 1, 1, 0, 0}));
}

TEST_F(ControllerOperations, ReduceKeepsTheLastValueOfAGridPointAndDropsRepeats) {
    struct Case {
        const char* what;
        int grid;
        std::vector<Event> events;
        std::vector<Placed> after;
    };
    // With grid 6 the points lie 64 ticks apart. In the first row 0 and 30 go to point 0, where
    // the later value 20 stays; 70 and 90 go to 64, where 30 stays. For the halves, -32 goes up to
    // 0 and -33 down to -64. In the row with unmarked events the marked one moves from 20 to 0 and
    // so passes the one at 10: the order by position has to be restored.
    const Case cases[] = {
        {"the example at 1/16",
         6,
         allMarked({controller(0, 7, 10), controller(30, 7, 20), controller(70, 7, 20),
                    controller(90, 7, 30)}),
         {{0, 20}, {64, 30}}},
        {"a run of equal values keeps its first event",
         2,
         allMarked({controller(0, 7, 5), controller(100, 7, 5), controller(200, 7, 5),
                    controller(300, 7, 5)}),
         {{0, 5}}},
        {"halves round up, below zero too",
         6,
         allMarked({controller(-32, 7, 1), controller(-33, 7, 2), controller(32, 7, 3)}),
         {{-64, 2}, {0, 1}, {64, 3}}},
        // Taken word by word the two rules would drop every event here.
        {"equal values meeting on grid points keep the first point",
         6,
         allMarked({controller(0, 7, 50), controller(16, 7, 50), controller(32, 7, 50),
                    controller(48, 7, 50), controller(70, 7, 60)}),
         {{0, 50}, {64, 60}}},
        {"unmarked events stay where they are",
         6,
         {controller(10, 7, 1), markedEvent(controller(20, 7, 2)), controller(40, 7, 2)},
         {{0, 2}, {10, 1}, {40, 2}}},
        {"empty", 6, {}, {}},
    };
    for (const Case& c : cases) {
        test::TestProject fresh;
        Sequence& s = *test::sequenceHolding(fresh.project, 0, c.events);
        reduceControllers(s, c.grid);
        EXPECT_EQ(placedOf(s), c.after) << c.what;
        // Reduced controllers lose their marks. Notes keep theirs, as the next test shows.
        for (const Event& e : test::eventsOf(s))
            EXPECT_EQ(e.marked, 0) << c.what;
    }
}

TEST_F(ControllerOperations, ReduceKeepsMarkedNotesAndCancelChangesNothing) {
    Sequence& s = sequenceWith({markedEvent(noteOn(0, 60)), markedEvent(controller(10, 7, 1)),
                                markedEvent(controller(20, 7, 1)), markedEvent(noteOff(30, 60))});
    const std::vector<Event> before = test::eventsOf(s);
    // Grid 0 stands for cancel and leaves even the marks in place.
    reduceControllers(s, 0);
    EXPECT_EQ(test::eventsOf(s), before);

    reduceControllers(s, 6);
    // Both controllers land on 0 and become one, placed behind the note-on that is already there.
    // The note-off at 30 would round to 0 as well, but notes do not move.
    EXPECT_EQ(test::eventsOf(s),
              (std::vector<Event>{markedEvent(noteOn(0, 60)), controller(0, 7, 1),
                                  markedEvent(noteOff(30, 60))}));
}

TEST_F(ControllerOperations, ReduceReleasesTheBlocksItEmpties) {
    // All 300 values are equal, so only the event on the first grid point is left.
    std::vector<Event> events;
    for (int i = 0; i < 300; ++i)
        events.push_back(markedEvent(controller(i, 7, 9)));
    Sequence& s = sequenceWith(events);
    reduceControllers(s, 6);
    EXPECT_EQ(test::eventsOf(s), (std::vector<Event>{controller(0, 7, 9)}));
    // One event needs one block, so the list must end after the first.
    EXPECT_EQ(s.events->next, nullptr);
}

TEST_F(ControllerOperations, SmoothAveragesInnerMarkedValuesFromTheOriginals) {
    struct Case {
        const char* what;
        std::vector<Event> events;
        std::vector<int> values;
    };
    // The first row gives (0+90+0)/3 = 30 and (90+0+90)/3 = 60. Using the new 30 for the second
    // mean would give 40, so the means must be taken from the values before the change. The first
    // and last marked values stay. In the third row the bend lies between controllers of 30 and 60
    // and becomes (30+0+60)/3 = 30; the unmarked 127 is not counted.
    const Case cases[] = {
        {"the example",
         allMarked({controller(0, 7, 0), controller(1, 7, 90), controller(2, 7, 0),
                    controller(3, 7, 90)}),
         {0, 30, 60, 90}},
        {"truncates",
         allMarked({controller(0, 7, 0), controller(1, 7, 0), controller(2, 7, 2)}),
         {0, 0, 2}},
        {"unmarked and note events don't take part",
         {markedEvent(controller(0, 7, 30)), controller(1, 7, 127), markedEvent(noteOn(2, 60)),
          markedEvent(test::pitchBend(3, 0)), markedEvent(controller(4, 7, 60))},
         {30, 127, 100, 30, 60}},
        {"two events keep theirs",
         allMarked({controller(0, 7, 1), controller(1, 7, 100)}),
         {1, 100}},
    };
    for (const Case& c : cases) {
        test::TestProject fresh;
        Sequence& s = *test::sequenceHolding(fresh.project, 0, c.events);
        smoothControllers(s);
        std::vector<int> values;
        for (const Event& e : test::eventsOf(s))
            values.push_back(e.data2);
        EXPECT_EQ(values, c.values) << c.what;
    }
}

TEST_F(ControllerOperations, OperationsLeaveAnAliasAlone) {
    // All events are marked and the values differ, so each operation would leave a trace in the
    // original if it went through the alias: smoothing alone would turn 90 into 30.
    Sequence& s = sequenceWith(allMarked(
        {controller(0, 7, 0), controller(1, 7, 90), controller(2, 7, 0), controller(30, 7, 0)}));
    Sequence* alias = test::addAlias(song.project, 1, s, 5000);
    const std::vector<Event> before = test::eventsOf(s);
    smoothControllers(*alias);
    reduceControllers(*alias, 6);
    markControllerLane(*alias, 1);
    EXPECT_EQ(test::eventsOf(s), before);
}

TEST_F(ControllerOperations, ReduceAndSmoothMatchTheirPlainDescriptions) {
    // The fixed seed gives the same rounds in every run, so a failing round number can be
    // repeated.
    std::mt19937 random(6202);
    for (int round = 0; round < 200; ++round) {
        const int count = 1 + static_cast<int>(random() % 200);
        const std::vector<Event> events = test::randomControllerEvents(random, count);
        // Gives grids from 2 to 6.
        const int grid = 2 + static_cast<int>(random() % 5);

        test::TestProject fresh;
        Sequence& s = *test::sequenceHolding(fresh.project, 0, events);
        std::vector<Event> expected = events;
        reduceControllers(s, grid);
        test::plain::reduce(expected, grid);
        ASSERT_EQ(test::eventsOf(s), expected) << "reduce, round " << round;

        // Smoothing starts from the generated events again, not from the reduced ones, so a
        // failure belongs to one operation alone.
        Sequence& t = *test::sequenceHolding(fresh.project, 0, events);
        expected = events;
        smoothControllers(t);
        test::plain::smooth(expected);
        ASSERT_EQ(test::eventsOf(t), expected) << "smooth, round " << round;
    }
}

}  // namespace
}  // namespace trelvo
