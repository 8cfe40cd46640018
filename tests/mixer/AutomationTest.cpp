/*
 * Tests the table of curves directly: inserting, moving and removing points, the clipboard, lookup
 * by beat, interpolation, and reading by a second thread during edits. A curve is named by port,
 * channel and type, and keeps its points in position order, equal positions in order of arrival.
 * Removed points are not freed at once but counted as retired, so a thread walking the links can
 * go on from one; releaseRetiredPoints and clearAutomation let them go, which calls for the walker
 * to have stopped. The clipboard keeps copies of its own, independent of the curve they came from.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

#include "mixer/Automation.h"
#include "mixer/CurvePoints.h"
#include "platform/memory/Allocation.h"

namespace trelvo {
namespace {

using test::CurvePoint;
using test::pointsOf;
using Points = std::vector<CurvePoint>;

class AutomationTest : public ::testing::Test {
protected:
    Automation automation;

    AutomationPoint* add(Tick position, int value, int type = 0) {
        return automation.addAutomationPoint(3, 5, type, position, value);
    }
    Points points(int type = 0) const { return pointsOf(automation.curve(3, 5, type)); }
};

TEST_F(AutomationTest, PointsGoInByPositionAndEqualPositionsKeepTheirOrder) {
    add(512, 1);
    add(0, 2);
    add(512, 3);  // after the point already at 512: the two make a step
    add(256, 4);
    add(1024, 5);
    add(-10, 6);
    add(512, 7);
    EXPECT_EQ(points(),
              (Points{{-10, 6}, {0, 2}, {256, 4}, {512, 1}, {512, 3}, {512, 7}, {1024, 5}}));
    EXPECT_TRUE(automation.curve(3, 5, 1)->empty());
    EXPECT_TRUE(automation.curve(5, 3, 0)->empty());
}

TEST_F(AutomationTest, ValuesAreKeptToTheControllerRange) {
    AutomationPoint* point = add(0, 200);
    EXPECT_EQ(point->value(), 127);
    point->setValue(-5);
    EXPECT_EQ(point->value(), 0);
    point->setValue(64);
    EXPECT_EQ(point->value(), 64);
}

// Ports and channels run from 0 to 15 and types from 0 to 7. Beyond that, lookups return null and
// the calls without a result have to do nothing. The last check shows that the highest valid
// numbers do name a curve.
TEST_F(AutomationTest, NumbersOutsideTheTableNameNoCurve) {
    struct Case {
        int port, channel, type;
    };
    for (const Case c : {Case{16, 0, 0}, Case{-1, 0, 0}, Case{0, 16, 0}, Case{0, -1, 0},
                         Case{0, 0, 8}, Case{0, 0, -1}}) {
        SCOPED_TRACE(::testing::Message() << c.port << "/" << c.channel << "/" << c.type);
        EXPECT_EQ(automation.curve(c.port, c.channel, c.type), nullptr);
        EXPECT_EQ(automation.addAutomationPoint(c.port, c.channel, c.type, 0, 1), nullptr);
        EXPECT_EQ(automation.pointAtBeat(c.port, c.channel, c.type, 0), nullptr);
        automation.freeCurve(c.port, c.channel, c.type);
        automation.removePointsInRange(c.port, c.channel, c.type, 0, 100);
        automation.copyCurve(c.port, c.channel, c.type);
        automation.pasteCurve(c.port, c.channel, c.type);
    }
    EXPECT_NE(automation.curve(15, 15, 7), nullptr);
}

// The position is rounded down to its beat of 256 ticks before the search, so 255 finds the point
// at 100 although that lies before it. Of the two points at 300 the first is returned, and -256
// means the beat from -256 to -1, which is empty.
TEST_F(AutomationTest, PointAtBeatFindsTheFirstPointInTheBeat) {
    add(100, 1);
    add(300, 2);
    add(300, 3);
    add(600, 4);
    struct Case {
        Tick position;
        int value;  // of the point found; 0 for none
    };
    for (const Case c : {Case{0, 1}, Case{255, 1}, Case{256, 2}, Case{511, 2}, Case{512, 4},
                         Case{768, 0}, Case{-256, 0}}) {
        SCOPED_TRACE(c.position);
        const AutomationPoint* found = automation.pointAtBeat(3, 5, 0, c.position);
        EXPECT_EQ(found != nullptr ? found->value() : 0, c.value);
    }
}

// Removal goes by the point itself, looked for on the named curve: `other` has the same position
// as `b` but belongs to type 4, so asking for it on type 0 changes nothing.
TEST_F(AutomationTest, RemovingTakesOnlyPointsOfThatCurve) {
    AutomationPoint* a = add(0, 1);
    AutomationPoint* b = add(256, 2);
    add(512, 3);
    AutomationPoint* other = add(256, 9, 4);

    automation.removeAutomationPoint(3, 5, 0, other);  // lies on another curve
    automation.removeAutomationPoint(3, 5, 0, nullptr);
    EXPECT_EQ(points(), (Points{{0, 1}, {256, 2}, {512, 3}}));

    automation.removeAutomationPoint(3, 5, 0, b);
    EXPECT_EQ(points(), (Points{{0, 1}, {512, 3}}));
    automation.removeAutomationPoint(3, 5, 0, a);
    EXPECT_EQ(points(), (Points{{512, 3}}));
    EXPECT_EQ(points(4), (Points{{256, 9}}));
}

TEST_F(AutomationTest, RemovePointsInRangeIncludesBothEnds) {
    for (Tick position : {0, 255, 256, 700, 1024, 1025})
        add(position, 1);
    automation.removePointsInRange(3, 5, 0, 256, 1024);
    EXPECT_EQ(points(), (Points{{0, 1}, {255, 1}, {1025, 1}}));
    automation.removePointsInRange(3, 5, 0, std::numeric_limits<Tick>::min(),
                                   std::numeric_limits<Tick>::max());
    EXPECT_EQ(points(), Points{});
}

// A move keeps the same point, so `moved` remains the right handle throughout. Moving to an
// occupied position counts as a new arrival: at 1024 it goes behind the point already there.
TEST_F(AutomationTest, MovingAPointPastItsNeighboursKeepsTheOrder) {
    add(0, 1);
    AutomationPoint* moved = add(256, 2);
    add(512, 3);
    add(1024, 4);

    automation.moveAutomationPoint(3, 5, 0, moved, 300);  // between its neighbours
    EXPECT_EQ(points(), (Points{{0, 1}, {300, 2}, {512, 3}, {1024, 4}}));
    automation.moveAutomationPoint(3, 5, 0, moved, 1024);  // after the one already there
    EXPECT_EQ(points(), (Points{{0, 1}, {512, 3}, {1024, 4}, {1024, 2}}));
    automation.moveAutomationPoint(3, 5, 0, moved, -1);
    EXPECT_EQ(points(), (Points{{-1, 2}, {0, 1}, {512, 3}, {1024, 4}}));
    automation.moveAutomationPoint(3, 5, 1, moved, 5000);  // not on that curve
    EXPECT_EQ(points().front(), (CurvePoint{-1, 2}));
}

// Pasting replaces rather than merges, so (100, 99) disappears from the target. The first points
// differ in address because a paste makes its own copies, which leaves the clipboard ready to be
// pasted again.
TEST_F(AutomationTest, CopyAndPasteReplaceTheTargetWithACopy) {
    add(0, 10);
    add(512, 20);
    add(512, 30);
    automation.addAutomationPoint(0, 0, 1, 100, 99);

    automation.copyCurve(3, 5, 0);
    automation.freeCurve(3, 5, 0);  // the clipboard holds its own points
    EXPECT_EQ(points(), Points{});

    automation.pasteCurve(0, 0, 1);
    EXPECT_EQ(pointsOf(automation.curve(0, 0, 1)), (Points{{0, 10}, {512, 20}, {512, 30}}));
    automation.pasteCurve(3, 5, 0);
    EXPECT_EQ(points(), (Points{{0, 10}, {512, 20}, {512, 30}}));
    EXPECT_NE(automation.curve(3, 5, 0)->first(), automation.curve(0, 0, 1)->first());
    EXPECT_EQ(pointsOf(&automation.clipboard()), (Points{{0, 10}, {512, 20}, {512, 30}}));
}

// An empty clipboard leaves the target alone instead of clearing it, whether nothing was copied
// yet, an empty curve was copied or the clipboard was freed.
TEST_F(AutomationTest, AnEmptyClipboardPastesNothing) {
    add(0, 10);
    automation.pasteCurve(3, 5, 0);  // nothing copied yet
    EXPECT_EQ(points(), (Points{{0, 10}}));

    automation.copyCurve(3, 5, 1);  // an empty curve empties the clipboard
    automation.pasteCurve(3, 5, 0);
    EXPECT_EQ(points(), (Points{{0, 10}}));

    automation.copyCurve(3, 5, 0);
    automation.freeAutomationClipboard();
    automation.pasteCurve(3, 5, 2);
    EXPECT_TRUE(automation.curve(3, 5, 2)->empty());
}

TEST_F(AutomationTest, ClearingEmptiesEveryCurveButKeepsTheClipboard) {
    add(0, 10);
    automation.addAutomationPoint(15, 15, 7, 4096, 1);
    automation.copyCurve(3, 5, 0);
    automation.removeAutomationPoint(3, 5, 0, automation.curve(3, 5, 0)->first());
    add(256, 11);
    EXPECT_EQ(automation.retiredPointCount(), 1u);

    // Releases the retired point as well, so pointers to removed points must not be kept across
    // this call.
    automation.clearAutomation();
    EXPECT_EQ(points(), Points{});
    EXPECT_TRUE(automation.curve(15, 15, 7)->empty());
    EXPECT_EQ(automation.retiredPointCount(), 0u);
    EXPECT_EQ(pointsOf(&automation.clipboard()), (Points{{0, 10}}));
}

// Allocations are counted afresh in each scope and a copy takes one per point, so failOnly(2)
// loses (256, 20) and the copy goes on with (512, 30). The clipboard then has two points, and
// failing the first leaves just (512, 30) on type 1. A partial copy is kept, not undone.
TEST_F(AutomationTest, APointThatCannotBeAllocatedIsLeftOut) {
    add(0, 10);
    add(256, 20);
    add(512, 30);
    {
        AllocationFailureScope refuse = AllocationFailureScope::failAll();
        EXPECT_EQ(add(768, 40), nullptr);
    }
    EXPECT_EQ(points(), (Points{{0, 10}, {256, 20}, {512, 30}}));

    {
        AllocationFailureScope second = AllocationFailureScope::failOnly(2);
        automation.copyCurve(3, 5, 0);
    }
    EXPECT_EQ(pointsOf(&automation.clipboard()), (Points{{0, 10}, {512, 30}}));

    {
        AllocationFailureScope first = AllocationFailureScope::failOnly(1);
        automation.pasteCurve(3, 5, 1);
    }
    EXPECT_EQ(points(1), (Points{{512, 30}}));

    {
        AllocationFailureScope refuse = AllocationFailureScope::failAll();
        automation.pasteCurve(3, 5, 0);  // the old points go even when no copy can be had
    }
    EXPECT_EQ(points(), Points{});
}

TEST(AutomationValueTest, LinesAreInterpolatedTowardZero) {
    struct Case {
        Tick from;
        int fromValue;
        Tick to;
        int toValue;
        Tick at;
        int value;
    };
    constexpr Tick kMax = std::numeric_limits<Tick>::max();
    constexpr Tick kMin = std::numeric_limits<Tick>::min();
    for (const Case c : {
             Case{0, 0, 1024, 100, 512, 50},
             Case{0, 0, 1024, 100, 1023, 99},
             Case{0, 0, 1024, 100, 2048, 100},  // past the end: the end value
             Case{0, 0, 1024, 100, -5, 0},      // before the start: the start value
             Case{0, 100, 1024, 0, 1, 99},      // falling lines truncate too
             Case{0, 100, 1024, 100, 300, 100},
             Case{100, 0, 100, 50, 100, 0},  // a step: no division by its zero width
             Case{kMin, 0, kMax, 127, 0, 63},
         }) {
        SCOPED_TRACE(::testing::Message() << c.from << ".." << c.to << " at " << c.at);
        EXPECT_EQ(interpolateAutomation(c.from, c.fromValue, c.to, c.toValue, c.at), c.value);
    }
}

// Walks a curve the way the player will while the application edits it; the
// sanitizer builds catch a walk into a released point or a racing field.
TEST(AutomationThreadsTest, AWalkerNeverMeetsAReleasedPoint) {
    Automation automation;
    for (Tick position = 0; position < 64 * 256; position += 256)
        automation.addAutomationPoint(0, 0, 0, position, 64);
    automation.copyCurve(0, 0, 0);

    std::atomic<bool> done{false};
    std::atomic<long> passes{0};
    std::atomic<long> badValues{0};
    std::thread walker([&] {
        const AutomationCurve* curve = automation.curve(0, 0, 0);
        while (!done.load(std::memory_order_acquire)) {
            // The edits below use positions of 0 or more and values from 0 to 127, so anything
            // else read here did not come from a whole, live point.
            for (const AutomationPoint* p = curve->first(); p != nullptr; p = p->next())
                if (p->value() < 0 || p->value() > 127 || p->position() < 0) ++badValues;
            ++passes;
        }
    });
    // Waits for a first full pass, so that the edits overlap with a running walker.
    while (passes.load() == 0)
        std::this_thread::yield();
    // After the free in round 99, round 100 adds one point and removes it again as the first, so
    // last() is null and the move is called without a point. This goes on until the paste in round
    // 149 puts the 64 copied points back.
    for (int round = 0; round < 2000; ++round) {
        automation.addAutomationPoint(0, 0, 0, (round * 37) % 16384, round % 128);
        automation.removeAutomationPoint(0, 0, 0, automation.curve(0, 0, 0)->first());
        automation.moveAutomationPoint(0, 0, 0, automation.curve(0, 0, 0)->last(),
                                       (round * 91) % 16384);
        automation.removePointsInRange(0, 0, 0, 4096, 4352);
        if (round % 50 == 49) automation.pasteCurve(0, 0, 0);
        if (round % 100 == 99) automation.freeCurve(0, 0, 0);
    }
    done.store(true, std::memory_order_release);
    walker.join();

    EXPECT_GT(passes.load(), 1);
    EXPECT_EQ(badValues.load(), 0);
    EXPECT_GT(automation.retiredPointCount(), 0u);
    automation.releaseRetiredPoints();
    EXPECT_EQ(automation.retiredPointCount(), 0u);
}

// A player standing on a point that is moved follows its new next link to a
// point it has never reached through the curve: the link must publish that
// point like any other (the thread sanitizer build sees the difference).
TEST(AutomationThreadsTest, AWalkerOnAMovedPointSeesItsNewNeighbourWhole) {
    Automation automation;
    AutomationPoint* moved = automation.addAutomationPoint(0, 0, 0, 0, 1);
    automation.addAutomationPoint(0, 0, 0, 100, 2);

    std::atomic<bool> done{false};
    std::atomic<long> badValues{0};
    std::thread walker([&] {
        // The flag ends the loop and passes no data, so relaxed order is enough; the walker gets
        // no ordering from it that could cover for one missing in next().
        while (!done.load(std::memory_order_relaxed)) {
            if (const AutomationPoint* q = moved->next())
                if (q->value() < 0 || q->value() > 127 || q->position() < 0) ++badValues;
        }
    });
    for (int round = 0; round < 2000; ++round) {
        // With points at 100 and 1000, the move to 500 makes `fresh` the next of `moved`. The
        // yield gives the walker a chance to read that link before `fresh` is retired and `moved`
        // goes back to 0.
        AutomationPoint* fresh = automation.addAutomationPoint(0, 0, 0, 1000, round % 128);
        automation.moveAutomationPoint(0, 0, 0, moved, 500);  // now just before `fresh`
        std::this_thread::yield();
        automation.removeAutomationPoint(0, 0, 0, fresh);
        automation.moveAutomationPoint(0, 0, 0, moved, 0);
    }
    done.store(true, std::memory_order_relaxed);
    walker.join();
    EXPECT_EQ(badValues.load(), 0);
}

}  // namespace
}  // namespace trelvo
