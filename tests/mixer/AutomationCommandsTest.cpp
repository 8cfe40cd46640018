/*
 * Exercises the two commands that translate between an automation curve and control changes:
 * convertToSequence samples the curve shown on a track into a new sequence, and getFromSequences
 * rebuilds that curve from marked sequences. Tests put points or events straight into the project,
 * run a command on track 1 and read back the curve, the sequence list, the requester's messages
 * and the redraw flag. The track's lane picks the curve, and the curve's type picks the
 * controller. Table-driven tests share one project among their cases, so a pass must reset what
 * the previous one left behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/Catalog.h"
#include "mixer/Automation.h"
#include "mixer/CurvePoints.h"
#include "platform/memory/Allocation.h"
#include "project/AutomationCommands.h"
#include "support/SongBuilder.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

using test::controller;
using test::CurvePoint;
using test::noteOn;
using Points = std::vector<CurvePoint>;
using Messages = std::vector<std::string>;

// Track 1 on port 2, channel 3, showing a lane; its curves are (2, 3, type).
class AutomationCommandsTest : public ::testing::Test {
protected:
    // Declared first because the two references below bind to members of it, and members are
    // initialised in declaration order.
    test::TestProject song;
    Project& project = song.project;
    Automation& automation = song.project.automation;

    AutomationCommandsTest() {
        project.trackCount = 2;
        Track& track = project.track(1);
        track.port = 2;
        track.channel = 3;
        track.automationLane = 1;
    }

    // Lane 0 shows nothing and lane n shows the curve of type n - 1, so tests pass lane - 1 where
    // a curve type is wanted.
    void showLane(int lane) { project.track(1).automationLane = static_cast<std::uint8_t>(lane); }
    // Writes to curve (2, 3, type) whatever channel or lane the track has at the time, so a test
    // can fill a curve that the track does not show. Points at one position keep the order given:
    // {4096, 10}, {4096, 90} is a step up. A failed ASSERT_NE leaves this helper but not the
    // calling test.
    void addPoints(const Points& points, int type = 0) {
        for (const CurvePoint& p : points)
            ASSERT_NE(automation.addAutomationPoint(2, 3, type, p.position, p.value), nullptr);
    }
    Points curve(int type = 0) const { return test::pointsOf(automation.curve(2, 3, type)); }
    std::vector<Sequence*> sequences() { return test::sequencesOf(project, 1); }
    Messages messages() const { return song.requester.messages(); }
};

// --- Convert to Sequence ---

TEST_F(AutomationCommandsTest, ConvertingSendsAControlChangeEvery32TicksUpToTheLastPoint) {
    // The line rises 8 per 32 ticks, so each sample differs from the one before and gives an
    // event: 0, 8, 16 and so on up to 56 at tick 224.
    addPoints({{0, 0}, {256, 64}});
    convertToSequence(project, 1);

    ASSERT_EQ(sequences().size(), 1u);
    const Sequence& made = *sequences()[0];
    std::vector<Event> expected;
    for (int i = 0; i < 8; ++i)
        expected.push_back(controller(32 * i, 7, 8 * i));
    EXPECT_EQ(test::eventsOf(made), expected);  // nothing at 256 itself
    EXPECT_EQ(made.start, 0);
    EXPECT_EQ(made.marked, 1);
    EXPECT_EQ(made.name, project.track(1).name);
    EXPECT_TRUE(project.selection.somethingMarked);
    EXPECT_EQ(project.row(1).redraw, RedrawRequest::Content);
    EXPECT_TRUE(song.observer.called("redrawFlaggedRows"));
    EXPECT_EQ(curve(), (Points{{0, 0}, {256, 64}}));  // the curve stays
    EXPECT_EQ(project.row(1).pendingSequence, nullptr);
}

// Samples lie 32 ticks apart from the sequence start, and one is written only if its value differs
// from the last one written. In the first case 128 samples of 10 give a single event at 0; at 4096
// both points of the step lie on the sample and the later one, 90, counts. The closing point at
// 4160 keeps tick 4096 before the end of the curve, where sampling stops.
TEST_F(AutomationCommandsTest, ConvertingSendsOnlyChangesAndFollowsSteps) {
    struct Case {
        const char* name;
        int lane;
        Points points;
        std::vector<Event> events;  // relative to the sequence, which starts on the first beat
    };
    // The rising case begins at 1100, so its sequence starts on beat 1024. Samples at 1024, 1056
    // and 1088 hold the first value 0 and give one event; the next, 1120, is 96 ticks into the
    // sequence and 20 into a line rising 1 per 4 ticks, hence 5. The last is 1344 with 244 / 4 =
    // 61, as 1376 lies beyond the end at 1356.
    const std::vector<Case> cases = {
        {"flat, then a step",
         1,
         {{0, 10}, {4096, 10}, {4096, 90}, {4160, 90}},
         {controller(0, 7, 10), controller(4096, 7, 90)}},
        // Before a first point off the beat its value holds; a step there
        // must not divide by its zero width.
        {"first point off the beat",
         1,
         {{100, 0}, {100, 50}, {400, 50}},
         {controller(0, 7, 0), controller(128, 7, 50)}},
        {"rising from off the beat",
         2,
         {{1100, 0}, {1356, 64}},
         {controller(0, 10, 0), controller(96, 10, 5), controller(128, 10, 13),
          controller(160, 10, 21), controller(192, 10, 29), controller(224, 10, 37),
          controller(256, 10, 45), controller(288, 10, 53), controller(320, 10, 61)}},
        {"knob 0 sends its controller",
         3,
         {{0, 5}, {64, 5}, {64, 6}, {65, 6}},
         {controller(0, 91, 5), controller(64, 91, 6)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        automation.clearAutomation();
        showLane(c.lane);
        addPoints(c.points, c.lane - 1);
        convertToSequence(project, 1);
        ASSERT_EQ(sequences().size(), 1u);
        Sequence* made = sequences()[0];
        EXPECT_EQ(test::eventsOf(*made), c.events);
        EXPECT_EQ(made->start, beatFloor(c.points.front().position));
        // Taken out again so the next case finds the track empty.
        unlinkSequence(project, *made);
        // Unlinking has to come first, or the track's list would still point at released memory.
        freeSequence(made);
    }
}

// A refusal is silent: no sequence, no message, and the curve stays as it was. A single point
// leaves no tick between first and last to sample.
TEST_F(AutomationCommandsTest, ConvertingDoesNothingWithoutACurveToConvert) {
    struct Case {
        const char* name;
        int lane;
        int channel;
        Points points;
        bool playing;
    };
    const std::vector<Case> cases = {
        {"no lane shown", 0, 3, {{0, 0}, {256, 64}}, false},
        {"empty curve", 1, 3, {}, false},
        {"one point", 1, 3, {{0, 10}}, false},
        {"knob without controller", 5, 3, {{0, 0}, {256, 64}}, false},
        {"track without a fixed channel", 1, kNoFixedChannel, {{0, 0}, {256, 64}}, false},
        {"player running", 1, 3, {{0, 0}, {256, 64}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        automation.clearAutomation();
        showLane(c.lane);
        // The points still go to channel 3 through addPoints, so with kNoFixedChannel a curve
        // exists but the track names none.
        project.track(1).channel = static_cast<std::uint8_t>(c.channel);
        project.playState = c.playing ? PlayState::Playing : PlayState::Stopped;
        const int type = c.lane > 0 ? c.lane - 1 : 0;
        addPoints(c.points, type);
        convertToSequence(project, 1);
        EXPECT_TRUE(sequences().empty());
        EXPECT_EQ(project.row(1).pendingSequence, nullptr);
        EXPECT_EQ(curve(type), c.points);
    }
    EXPECT_EQ(messages(), Messages{});
}

// No sequence remains when the first allocation fails, but one that has already taken events is
// kept with them.
TEST_F(AutomationCommandsTest, ConvertingReportsMemoryShortageThroughAppendEvent) {
    addPoints({{0, 0}, {256, 64}});
    {
        AllocationFailureScope refuse = AllocationFailureScope::failAll();
        convertToSequence(project, 1);
    }
    EXPECT_TRUE(sequences().empty());
    EXPECT_EQ(messages(), Messages{std::string(catalogText(59))});
    EXPECT_EQ(catalogText(59), "Not enough memory for sequence/event block\n<Midi>");

    // 127 changes need a second block: the third allocation after the
    // sequence and its first block. The first 64 events stay and are inserted.
    song.requester.clearCalls();
    // The new line rises 127 / 128 per sample. The sample at 32 is 0.99 and truncates to 0, the
    // same as at 0, while each later one adds 1 up to 126 at 4064; 128 samples thus give 127
    // events.
    automation.freeCurve(2, 3, 0);
    addPoints({{0, 0}, {4096, 127}});
    {
        AllocationFailureScope third = AllocationFailureScope::failOnly(3);
        convertToSequence(project, 1);
    }
    ASSERT_EQ(sequences().size(), 1u);
    EXPECT_EQ(countEvents(sequences()[0]->events), 64u);
    EXPECT_EQ(messages(), Messages{std::string(catalogText(173))});
}

// --- Get from Sequences ---

TEST_F(AutomationCommandsTest, GettingJoinsBeatsOnOneLineIntoOnePoint) {
    test::addMarked(project, 1, 0, 4096,
                    {controller(0, 7, 10), controller(256, 7, 20), controller(512, 7, 30)});
    getFromSequences(project, 1);
    // (256, 20) was written first and moved on, the slope being the same.
    EXPECT_EQ(curve(), (Points{{0, 10}, {512, 30}}));
    EXPECT_EQ(messages(), Messages{});
    EXPECT_EQ(project.row(1).redraw, RedrawRequest::Content);
    EXPECT_TRUE(song.observer.called("redrawFlaggedRows"));
}

// A beat gets its point at its first event, with the value known by then. After a gap of more than
// two beats the old value is written at the new position first, so a late change becomes a step
// instead of a long slope: 10 at 0 and 50 at 768 give (768, 10) and (768, 50).
TEST_F(AutomationCommandsTest, GettingBuildsPointsPerBeat) {
    struct Case {
        const char* name;
        std::vector<Event> events;
        Points points;
    };
    // In the case with a note at 256, the change to 30 at tick 20 falls in a beat that already has
    // its point, so it waits until the note opens the next beat. The last case sends on channels 5
    // and 9 although the track is on 3: the channel in the status byte is not compared.
    const std::vector<Case> cases = {
        {"slopes that differ",
         {controller(0, 7, 10), controller(256, 7, 20), controller(512, 7, 40)},
         {{0, 10}, {256, 20}, {512, 40}}},
        {"a change after more than two beats holds the old value",
         {controller(0, 7, 10), controller(1280, 7, 50)},
         {{0, 10}, {1280, 10}, {1280, 50}}},
        {"three beats later too",
         {controller(0, 7, 10), controller(768, 7, 50)},
         {{0, 10}, {768, 10}, {768, 50}}},
        {"two beats later there is no hold",
         {controller(0, 7, 10), controller(512, 7, 50)},
         {{0, 10}, {512, 50}}},
        {"no point before the first fitting control change",
         {noteOn(0, 60), controller(10, 10, 99), noteOn(300, 60), controller(512, 7, 40)},
         {{512, 40}}},
        {"the value seen last is taken at the next beat's first event",
         {controller(0, 7, 10), controller(20, 7, 30), noteOn(256, 60)},
         {{0, 10}, {256, 30}}},
        {"a repeated value adds nothing",
         {controller(0, 7, 10), controller(512, 7, 10)},
         {{0, 10}}},
        {"control changes on any channel fit",
         {Event{0, 0xB5, 7, 70, 0}, Event{256, 0xB9, 7, 71, 0}},
         {{0, 70}, {256, 71}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freeTrackSequences(project, 1);
        automation.clearAutomation();
        // Starting at 1024 rather than 0 shows that a point lands at the sequence's start plus the
        // event's own position.
        Sequence* s = test::addMarked(project, 1, 1024, 8192, {});
        EventListAppender appender(project, s->events);
        for (const Event& e : c.events)
            appender.append(e);
        getFromSequences(project, 1);
        Points expected;
        for (const CurvePoint& p : c.points)
            expected.push_back({p.position + 1024, p.value});
        EXPECT_EQ(curve(), expected);
    }
    EXPECT_EQ(messages(), Messages{});
}

TEST_F(AutomationCommandsTest, GettingReplacesTheCurveOnlyOverTheMarkedSequences) {
    addPoints({{0, 1}, {1024, 2}, {1500, 3}, {2048, 4}, {3000, 5}});
    Sequence& original =
        *test::addSequence(project, 0, 0, 1024, {controller(0, 7, 60), controller(256, 7, 90)});
    Sequence* alias = test::addAlias(project, 1, original, 1024);
    alias->marked = 1;
    test::addSequence(project, 1, 2048, 3072, {controller(0, 7, 11)});  // not marked
    getFromSequences(project, 1);
    // The alias plays its original's events at its own start; its span
    // 1024..2048 is cleared, both ends included.
    EXPECT_EQ(curve(), (Points{{0, 1}, {1024, 60}, {1280, 90}, {3000, 5}}));
}

TEST_F(AutomationCommandsTest, GettingForgetsALastPointThatAnOverlappingSequenceRemoved) {
    // Both start at 0; the second's span takes the point the first one made,
    // so its change at 1024 holds no stale value before it.
    test::addMarked(project, 1, 0, 256, {controller(0, 7, 50), controller(1024, 7, 50)});
    test::addMarked(project, 1, 0, 4096, {controller(0, 7, 10)});
    // Of two sequences with the same start, the one added later stands first in the list, so the
    // long one is read first and yields (0, 10). The short one's span 0..256 then removes that
    // point. Its change at 1024 is four beats on; with (0, 10) still remembered, the hold rule
    // would put (1024, 10) in front of (1024, 50).
    ASSERT_EQ(sequences()[0]->end, 4096);
    getFromSequences(project, 1);
    EXPECT_EQ(curve(), (Points{{1024, 50}}));
}

// The missing lane is reported to the user, whereas convertToSequence returns silently in the same
// state.
TEST_F(AutomationCommandsTest, GettingWithoutALaneAsksForOne) {
    showLane(0);
    test::addMarked(project, 1, 0, 1024, {controller(0, 7, 10)});
    addPoints({{0, 100}});
    project.row(1).redraw = RedrawRequest::None;
    getFromSequences(project, 1);
    EXPECT_EQ(messages(), Messages{std::string(catalogText(1))});
    EXPECT_EQ(catalogText(1), "The automation you want to convert to must be selected");
    EXPECT_EQ(curve(), (Points{{0, 100}}));
    EXPECT_EQ(project.row(1).redraw, RedrawRequest::None);
    EXPECT_FALSE(song.observer.called("redrawFlaggedRows"));
}

// The old points go only once a fitting event has been found: the point at 512 lies inside the
// sequence's span 0..1024 and still survives every case.
TEST_F(AutomationCommandsTest, GettingWithoutFittingEventsChangesNothing) {
    struct Case {
        const char* name;
        int lane;
        int channel;
        bool marked;
        std::vector<Event> events;
    };
    const std::vector<Case> cases = {
        {"nothing marked", 1, 3, false, {controller(0, 7, 10)}},
        {"notes only", 1, 3, true, {noteOn(0, 60), noteOn(300, 62)}},
        {"another controller", 2, 3, true, {controller(0, 7, 10)}},
        {"knob without controller", 5, 3, true, {controller(0, 91, 10)}},
        {"track without a fixed channel", 1, kNoFixedChannel, true, {controller(0, 7, 10)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freeTrackSequences(project, 1);
        automation.clearAutomation();
        song.requester.clearCalls();
        showLane(c.lane);
        project.track(1).channel = static_cast<std::uint8_t>(c.channel);
        Sequence* s = test::addSequence(project, 1, 0, 1024, {}, c.marked);
        EventListAppender appender(project, s->events);
        for (const Event& e : c.events)
            appender.append(e);
        addPoints({{512, 100}}, c.lane - 1);
        getFromSequences(project, 1);
        EXPECT_EQ(messages(), Messages{std::string(catalogText(0))});
        EXPECT_EQ(curve(c.lane - 1), (Points{{512, 100}}));
    }
    EXPECT_EQ(catalogText(0), "There were no fitting controller events in marked sequences");
}

TEST_F(AutomationCommandsTest, GettingWhilePlayingDoesNothing) {
    test::addMarked(project, 1, 0, 1024, {controller(0, 7, 10)});
    project.playState = PlayState::Recording;
    getFromSequences(project, 1);
    EXPECT_EQ(curve(), Points{});
    EXPECT_EQ(messages(), Messages{});
}

// The point at 100 is gone although nothing could replace it, while 2000 lies outside the span
// 0..1024. Unlike converting, this command gives no message about the shortage.
TEST_F(AutomationCommandsTest, GettingWithoutMemoryLeavesThePointsOut) {
    test::addMarked(project, 1, 0, 1024, {controller(0, 7, 10), controller(256, 7, 20)});
    addPoints({{100, 1}, {2000, 2}});
    {
        AllocationFailureScope refuse = AllocationFailureScope::failAll();
        getFromSequences(project, 1);
    }
    EXPECT_EQ(curve(), (Points{{2000, 2}}));  // the span was cleared all the same
    EXPECT_EQ(messages(), Messages{});
}

// --- Redraw requests ---

TEST_F(AutomationCommandsTest, TracksOnThePortAndChannelRedrawRowOrHeader) {
    project.trackCount = 6;
    struct Setup {
        int port, channel, lane;
        RedrawRequest expected;
    };
    const std::vector<Setup> tracks = {
        {2, 3, 1, RedrawRequest::Content},  // shows a lane: its row
        {2, 3, 0, RedrawRequest::Header},   // shows none: its header's automation mark
        {2, 4, 1, RedrawRequest::None},
        {1, 3, 1, RedrawRequest::None},
        {2, kNoFixedChannel, 1, RedrawRequest::None},
        {2, 3, 8, RedrawRequest::Content},
        {2, 3, 1, RedrawRequest::None},  // beyond the tracks in use
    };
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        Track& t = project.track(static_cast<int>(i));
        t.port = static_cast<std::uint8_t>(tracks[i].port);
        t.channel = static_cast<std::uint8_t>(tracks[i].channel);
        t.automationLane = static_cast<std::uint8_t>(tracks[i].lane);
    }
    requestAutomationRedraw(project, 2, 3);
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(project.row(static_cast<int>(i)).redraw, tracks[i].expected);
    }
    // Row 4 belongs to the track without a fixed channel; equal numbers alone must not count as a
    // match.
    requestAutomationRedraw(project, 2, kNoFixedChannel);  // no curves there
    EXPECT_EQ(project.row(4).redraw, RedrawRequest::None);
}

// Lanes 1 to 8 map to types 0 to 7. Types 0 and 1 use controllers 7 and 10, and type 2 + k takes
// its controller from knob k, so type 7 follows knobControllers[5] and has a controller only after
// 20 is stored there.
TEST_F(AutomationCommandsTest, ShownCurveFollowsLanePortAndChannel) {
    EXPECT_EQ(shownCurve(project.track(1)), (CurveAddress{2, 3, 0}));
    showLane(8);
    EXPECT_EQ(shownCurve(project.track(1)), (CurveAddress{2, 3, 7}));
    showLane(9);  // beyond the lanes
    EXPECT_EQ(shownCurve(project.track(1)), std::nullopt);
    EXPECT_EQ(automationController(project.mixer, {2, 3, 0}), 7);
    EXPECT_EQ(automationController(project.mixer, {2, 3, 1}), 10);
    EXPECT_EQ(automationController(project.mixer, {2, 3, 3}), 93);
    EXPECT_EQ(automationController(project.mixer, {2, 3, 7}), std::nullopt);
    project.mixer.channel(2, 3).knobControllers[5] = 20;
    EXPECT_EQ(automationController(project.mixer, {2, 3, 7}), 20);
}

}  // namespace
}  // namespace trelvo
