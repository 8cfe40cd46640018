/*
 * Checks how controller lanes are collected from a sequence, matched with events, added by hand
 * and labelled. A lane kind is either a controller number or a constant for another message such
 * as pitch bend. buildLaneList and isLaneEvent both go by the message class in the upper half of
 * the status byte, so the channel plays no part. Labels and looks come from a ControllerTable,
 * which may be null.
 */
#include <gtest/gtest.h>

#include <vector>

#include "editing/ControllerLanes.h"
#include "editing/ControllerTestSupport.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

using test::controller;
using test::noteOff;
using test::noteOn;

// Reads only the places in use, so a list can be compared with a plain vector.
std::vector<int> lanesOf(const LaneList& lanes) {
    std::vector<int> kinds;
    for (int i = 0; i < lanes.count(); ++i)
        kinds.push_back(lanes.at(i));
    return kinds;
}

TEST(ControllerLanes, BuildOrdersOtherMessagesThenControllerNumbers) {
    struct Case {
        const char* what;
        std::vector<Event> events;
        std::vector<int> lanes;
    };
    // The third row gives its messages as bend, channel pressure, program and poly pressure, yet
    // expects them the other way round: the order comes from the kind, not from the place in the
    // sequence. The second bend, E0 after E3, adds no lane of its own.
    const Case cases[] = {
        {"pitch bend, 7, 1",
         {test::pitchBend(0, 64), controller(10, 7, 100), controller(20, 1, 5)},
         {kPitchBendLane, 1, 7}},
        {"notes only", {noteOn(0, 60), noteOff(10, 60)}, {}},
        {"every other kind, any channel, repeated",
         {Event{0, 0xE3, 0, 1, 0}, Event{0, 0xD5, 3, 0, 0}, Event{0, 0xC1, 4, 0, 0},
          Event{0, 0xA2, 60, 9, 0}, Event{5, 0xE0, 0, 2, 0}, controller(9, 0, 0),
          controller(9, 127, 0)},
         {kPolyPressureLane, kProgramLane, kChannelPressureLane, kPitchBendLane, 0, 127}},
        // A damaged controller number and system messages get no lane.
        {"no lanes for damaged numbers", {Event{0, 0xB0, 200, 1, 0}, Event{0, 0xF0, 0, 0, 0}}, {}},
    };
    for (const Case& c : cases) {
        test::TestProject song;
        // The sequence lives in the project, so song has to stay in scope while the pointer is
        // used. A new project for each case keeps the cases apart.
        const Sequence* sequence = test::sequenceHolding(song.project, 0, c.events);
        const LaneList lanes = buildLaneList(*sequence);
        EXPECT_EQ(lanesOf(lanes), c.lanes) << c.what;
        // Places past the count must read as kNoLane.
        for (std::size_t i = static_cast<std::size_t>(lanes.count()); i < kMaxLanes; ++i)
            ASSERT_EQ(lanes.kinds()[i], kNoLane) << c.what;
    }
}

TEST(ControllerLanes, EventsBelongByClassOnAnyChannelAndControllerNumber) {
    struct Case {
        Event event;
        LaneKind kind;
        bool belongs;
    };
    // 0xB5 is a controller message on the sixth channel and belongs to lane 7 through its first
    // data byte. The note-on 0x90 carries the same 7 as its key and must not match. kNoLane takes
    // no event, not even a controller.
    const Case cases[] = {
        {Event{0, 0xB5, 7, 0, 0}, 7, true},
        {Event{0, 0xB5, 7, 0, 0}, 1, false},
        {Event{0, 0xB5, 7, 0, 0}, kAnyControllerLane, true},
        {Event{0, 0xEF, 0, 0, 0}, kPitchBendLane, true},
        {Event{0, 0xA0, 60, 0, 0}, kPolyPressureLane, true},
        {Event{0, 0xC0, 60, 0, 0}, kProgramLane, true},
        {Event{0, 0xD0, 60, 0, 0}, kChannelPressureLane, true},
        {Event{0, 0xD0, 60, 0, 0}, kProgramLane, false},
        {Event{0, 0x90, 7, 0, 0}, 7, false},
        {Event{0, 0xB0, 7, 0, 0}, kNoLane, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isLaneEvent(c.event, c.kind), c.belongs)
            << std::hex << int(c.event.status) << " lane " << std::dec << int(c.kind);
}

TEST(ControllerLanes, AddLaneAppendsTheChoiceUnlessCancelledOrFull) {
    LaneList lanes;
    // Both values stand for a cancelled choice and leave the list as it was.
    EXPECT_FALSE(addLane(lanes, kNoControllerChosen));
    EXPECT_FALSE(addLane(lanes, -1));
    EXPECT_EQ(lanes.count(), 0);
    EXPECT_TRUE(addLane(lanes, 7));
    EXPECT_TRUE(addLane(lanes, 7));  // no check for a lane that is listed already
    EXPECT_EQ(lanesOf(lanes), (std::vector<int>{7, 7}));
    // ASSERT ends the test when an add fails; with EXPECT the count would stay below the limit and
    // the loop would not end.
    while (lanes.count() < kMaxLanes)
        ASSERT_TRUE(addLane(lanes, 1));
    EXPECT_FALSE(addLane(lanes, 2));
    // One past the last place can still be asked for and reads as kNoLane.
    EXPECT_EQ(lanes.at(kMaxLanes), kNoLane);
}

TEST(ControllerLanes, LabelsAndLooksComeFromTheControllerTable) {
    // Only a few entries are set. Controller 8 has no name and falls back to its number, as it
    // does without a table.
    ControllerTable table;
    table.names[7].assign("Volume");
    table.kinds[7] = kControllerNamed;
    // The kinds are bit flags, so an entry can be named and centred at once.
    table.kinds[10] = kControllerNamed | kControllerCentred;
    table.kinds[64] = kControllerSwitch;

    EXPECT_EQ(laneLabel(7, &table), "Volume");
    EXPECT_EQ(laneLabel(8, &table), "(Contr. 8)");
    EXPECT_EQ(laneLabel(8, nullptr), "(Contr. 8)");
    EXPECT_EQ(laneLabel(kPolyPressureLane, &table), "PolyPress");
    EXPECT_EQ(laneLabel(kAnyControllerLane, &table), "Ctrl");
    EXPECT_EQ(laneLabel(kProgramLane, &table), "Prog");
    EXPECT_EQ(laneLabel(kChannelPressureLane, &table), "ChanPress");
    EXPECT_EQ(laneLabel(kPitchBendLane, &table), "PitchBend");

    EXPECT_TRUE(laneIsCentred(10, &table));
    EXPECT_FALSE(laneIsCentred(7, &table));
    // Pitch bend is centred by its nature and needs no table, while a numbered controller without
    // one is not treated as a switch.
    EXPECT_TRUE(laneIsCentred(kPitchBendLane, nullptr));
    EXPECT_FALSE(laneIsCentred(kChannelPressureLane, &table));
    EXPECT_TRUE(laneIsSwitch(64, &table));
    EXPECT_FALSE(laneIsSwitch(kPitchBendLane, &table));
    EXPECT_FALSE(laneIsSwitch(64, nullptr));
}

}  // namespace
}  // namespace trelvo
