/*
 * Checks the operations that keep a sequence's events in order: inserting, deleting marked events,
 * sorting and shifting. The fixture hangs a block list on a sequence, and its readers turn the
 * list back into plain vectors of records, positions or tags that a test compares with the
 * expected ones. Tags hidden in the data bytes identify an event after it has moved, which shows
 * the order among equal positions. The cases cluster around the 64-slot block border, where an end
 * marker may need a block of its own or be absent.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "model/EventList.h"
#include "model/EventOrder.h"
#include "model/Sequence.h"
#include "platform/memory/Allocation.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

const char* const kBlockMessage = "Not enough memory for event block\n<Sequenzen>";

// What a test compares of an event: everything.
using Record = std::tuple<Tick, int, int, int, int>;

Record recordOf(const Event& e) {
    return {e.position, e.status, e.data1, e.data2, e.marked};
}

// An event whose data bytes and marked flag tell it apart from the others.
Event tagged(Tick position, int tag, std::uint16_t marked = 0) {
    // The tag is split into two 7-bit halves, so it may run from 0 to 16383 and both bytes stay
    // below 0x80. Tag 300 becomes data1 44 and data2 2, and tagOf gives 2 * 128 + 44 again.
    return Event{position, 0x90, static_cast<std::uint8_t>(tag & 0x7F),
                 static_cast<std::uint8_t>((tag >> 7) & 0x7F), marked};
}

int tagOf(const Event& e) {
    return e.data1 | (e.data2 << 7);
}

// A sequence of track -1 with a list built as the program builds one: a
// fresh block as soon as slot 63 is written. `fullLastBlock` leaves out that
// block after the last event, as after a failed allocation.
class EventList : public ::testing::Test {
protected:
    test::TestProject song;
    Sequence sequence;

    // The fixture owns the list on `sequence`; a test that uses a second Sequence leaves its list
    // null and has nothing to free.
    ~EventList() override { freeEventList(sequence.events); }

    void build(const std::vector<Event>& events, bool fullLastBlock = false) {
        // Freeing the old list first lets a test build again for each of its cases. The new list
        // has at least one block, so an empty vector gives one empty block and not a null list.
        freeEventList(sequence.events);
        sequence.events = allocEventBlock();
        EventSlot at{sequence.events, 0};
        for (std::size_t i = 0; i < events.size(); ++i) {
            at.block->slots[static_cast<std::size_t>(at.slot)] = events[i];
            if (++at.slot < kEventsPerBlock) continue;
            // fullLastBlock has an effect just when the number of events is a nonzero multiple of
            // 64. For other sizes the last block still has a free slot, which serves as end
            // marker, and the flag changes nothing.
            if (fullLastBlock && i + 1 == events.size()) break;
            EventBlock* next = allocEventBlock();
            next->previous = at.block;
            at.block->next = next;
            at = {next, 0};
        }
    }
    // Events at the given positions, tagged 0, 1, 2, ...
    void buildAt(const std::vector<Tick>& positions, bool fullLastBlock = false) {
        std::vector<Event> events;
        for (std::size_t i = 0; i < positions.size(); ++i)
            events.push_back(tagged(positions[i], static_cast<int>(i)));
        build(events, fullLastBlock);
    }
    std::vector<Record> records() const {
        std::vector<Record> result;
        // The walk stops at the end marker, so leftovers in later slots do not show up here. Tests
        // that care about them read the slots directly.
        for (EventWalker walk(sequence.events); !walk.done(); walk.advance())
            result.push_back(recordOf(walk.event()));
        return result;
    }
    std::vector<Tick> positions() const {
        std::vector<Tick> result;
        for (EventWalker walk(sequence.events); !walk.done(); walk.advance())
            result.push_back(walk.event().position);
        return result;
    }
    std::vector<int> tags() const {
        std::vector<int> result;
        for (EventWalker walk(sequence.events); !walk.done(); walk.advance())
            result.push_back(tagOf(walk.event()));
        return result;
    }
    int blocks() const {
        int count = 0;
        for (const EventBlock* b = sequence.events; b != nullptr; b = b->next)
            ++count;
        return count;
    }
    Event* insertTagged(Tick position, int tag, std::uint16_t marked = 0) {
        // This event is a carrier that splits the tag into data bytes; the marked flag goes to
        // insertEvent as its own argument.
        const Event e = tagged(position, tag);
        return insertEvent(song.project, sequence, position, e.status, e.data1, e.data2, marked);
    }
};

std::vector<Tick> range(Tick from, Tick count) {
    std::vector<Tick> result;
    // The second argument is a count and not an end: range(1, 130) gives 1 to 130, range(1000,
    // 130) gives 1000 to 1129.
    for (Tick i = 0; i < count; ++i)
        result.push_back(from + i);
    return result;
}

// insertEvent

using InsertEventTest = EventList;

TEST_F(InsertEventTest, GoesBehindEveryEventAtOrBeforeItsPosition) {
    struct Case {
        const char* where;
        std::vector<Tick> list;
        Tick position;
        std::vector<int> tagsAfter;  // 99 is the new event
    };
    const std::vector<Case> cases = {
        {"into an empty list", {}, 5, {99}},
        {"before everything", {10, 20}, 5, {99, 0, 1}},
        {"after all equal positions", {10, 20, 20, 20, 30}, 20, {0, 1, 2, 3, 99, 4}},
        {"at the end", {10, 20}, 20, {0, 1, 99}},
        {"before negative positions", {-30, -10, 0}, -20, {0, 99, 1, 2}},
    };
    for (const Case& c : cases) {
        // The events in the list get the tags 0, 1, 2 in list order, so the expected tags show
        // where 99 went. Inserting at 20 into 10, 20, 20, 20, 30 puts it behind tag 3, the last
        // event at 20.
        buildAt(c.list);
        Event* inserted = insertTagged(c.position, 99, 1);
        ASSERT_NE(inserted, nullptr) << c.where;
        EXPECT_EQ(tagOf(*inserted), 99) << c.where;
        EXPECT_EQ(inserted->marked, 1) << c.where;
        EXPECT_EQ(inserted->position, c.position) << c.where;
        EXPECT_EQ(tags(), c.tagsAfter) << c.where;
    }
}

TEST_F(InsertEventTest, MovesLaterEventsAcrossBlockBoundaries) {
    // Position 0 lies before the 130 events, so the whole list moves up one slot. Slot 63 of the
    // first block held position 64, which has to carry over into slot 0 of the second. The 131
    // events then take 64, 64 and 3 slots, still three blocks.
    buildAt(range(1, 130));
    ASSERT_NE(insertTagged(0, 999), nullptr);
    std::vector<Tick> expected = range(0, 131);
    EXPECT_EQ(positions(), expected);
    EXPECT_EQ(sequence.events->next->slots[0].position, 64);  // came over from slot 63
    EXPECT_EQ(blocks(), 3);
}

// The end marker has to leave the last slot of the last block, or a full last
// block has none: a block comes first, and without it nothing is inserted.
TEST_F(InsertEventTest, AtTheEndOfTheLastBlockABlockComesFirst) {
    struct Case {
        const char* list;
        int events;
        bool fullLastBlock;
    };
    // With 63 events the new one would take slot 63 and push the end marker out; with 64 the last
    // event itself has no slot to move to. Both need a second block before anything is moved, or a
    // failed allocation would leave the list half shifted.
    for (const Case c :
         {Case{"end marker in the last slot", 63, false}, Case{"full last block", 64, true}}) {
        buildAt(range(0, c.events), c.fullLastBlock);
        ASSERT_EQ(blocks(), 1) << c.list;
        {
            const auto scope = AllocationFailureScope::failAll();
            EXPECT_EQ(insertTagged(0, 99), nullptr) << c.list;
        }
        EXPECT_EQ(song.requester.messages(), std::vector<std::string>{kBlockMessage}) << c.list;
        EXPECT_EQ(positions(), range(0, c.events)) << c.list;
        EXPECT_EQ(blocks(), 1) << c.list;
        // Clearing the recorded message lets the check after the second insertion prove that a
        // successful one shows none.
        song.requester.clearCalls();

        // The event at position 0 is already there, so the new one lands behind it, as the second
        // tag.
        ASSERT_NE(insertTagged(0, 99), nullptr) << c.list;
        EXPECT_EQ(blocks(), 2) << c.list;
        EXPECT_EQ(countEvents(sequence.events), static_cast<std::size_t>(c.events + 1)) << c.list;
        EXPECT_EQ(tags().front(), 0) << c.list;
        EXPECT_EQ(tags()[1], 99) << c.list;
        EXPECT_TRUE(song.requester.messages().empty()) << c.list;
    }
}

TEST_F(InsertEventTest, EndMarkerInTheLastSlotOfAnInnerBlockMovesIntoTheNext) {
    buildAt(range(0, 63));
    EventBlock* spare = allocEventBlock();
    spare->previous = sequence.events;
    // The linked spare block has room for the end marker. With allocation failing, the insertion
    // can succeed just by using that block: the event takes slot 63 and the end marker slot 0 of
    // the spare one.
    sequence.events->next = spare;
    {
        const auto scope = AllocationFailureScope::failAll();  // needs none
        ASSERT_NE(insertTagged(100, 99), nullptr);
    }
    EXPECT_EQ(blocks(), 2);
    EXPECT_EQ(sequence.events->slots[63].position, 100);
    EXPECT_TRUE(spare->slots[0].isEndMarker());
}

TEST_F(InsertEventTest, LeftoversBehindTheEndMarkerDoNotComeBack) {
    // A deletion leaves the old events behind the end marker it copies.
    build({tagged(0, 0, 1), tagged(1, 1), tagged(2, 2, 1), tagged(3, 3)});
    deleteMarkedEvents(sequence);
    // After the deletion tags 1 and 3 are in slots 0 and 1 and the end marker is in slot 2. The
    // new event takes slot 2, so slot 3 has to read as the end afterwards, or an old event would
    // follow it.
    ASSERT_NE(insertTagged(10, 99), nullptr);
    EXPECT_EQ(tags(), (std::vector<int>{1, 3, 99}));
}

TEST_F(InsertEventTest, TheTracksFixedChannelIsOredIntoTheStatus) {
    struct Case {
        std::int16_t track;
        std::uint8_t channel;
        std::uint8_t status;
        std::uint8_t stored;
    };
    // Channels 0 to 15 are ORed in and not assigned: 0x92 with channel 5 gives 0x97, as 2 | 5 is
    // 7. Channels 16 and 200 leave the status alone, and so does track -1, which has no track to
    // ask.
    const Case cases[] = {
        {3, 5, 0x90, 0x95},  {3, 5, 0x92, 0x97},   {3, 0, 0xB4, 0xB4},  {3, 15, 0x80, 0x8F},
        {3, 16, 0x92, 0x92}, {3, 200, 0x92, 0x92}, {-1, 5, 0x92, 0x92},
    };
    for (const Case& c : cases) {
        // An empty list is built for each case, since a sequence without one would get nothing
        // inserted.
        buildAt({});
        sequence.track = c.track;
        song.project.track(3).channel = c.channel;
        Event* inserted = insertEvent(song.project, sequence, 0, c.status, 60, 70, 0);
        ASSERT_NE(inserted, nullptr);
        EXPECT_EQ(inserted->status, c.stored) << c.track << " " << int{c.channel};
        EXPECT_EQ(inserted->data1, 60);
        EXPECT_EQ(inserted->data2, 70);
    }
}

TEST_F(InsertEventTest, ASequenceWithoutAListGetsNothing) {
    EXPECT_EQ(insertTagged(0, 1), nullptr);
    EXPECT_EQ(sequence.events, nullptr);
    EXPECT_TRUE(song.requester.messages().empty());
}

// deleteMarkedEvents

using DeleteMarkedEventsTest = EventList;

TEST_F(DeleteMarkedEventsTest, KeepsTheUnmarkedInOrderAndReleasesBlocksAfterTheEnd) {
    struct Case {
        const char* marks;
        int events;
        bool fullLastBlock;
        bool (*isMarked)(int tag);
        int blocksAfter;
    };
    // The blocks left follow from the events kept. Of 200 events every second one leaves 100,
    // which is 64 + 36 and so two blocks. Removing the first of 64 leaves 63 and the end marker
    // fits in slot 63, so one block is enough. A full list with nothing marked keeps its two
    // blocks and gains no end marker.
    const Case cases[] = {
        {"nothing marked", 10, false, [](int) { return false; }, 1},
        {"nothing marked, end marker alone in the second block", 64, false,
         [](int) { return false; }, 2},
        {"nothing marked, full last block", 128, true, [](int) { return false; }, 2},
        {"everything", 200, false, [](int) { return true; }, 1},
        {"every second", 200, false, [](int t) { return t % 2 == 1; }, 2},
        {"the first", 64, true, [](int t) { return t == 0; }, 1},
        {"the last of a full list", 128, true, [](int t) { return t == 127; }, 2},
        {"all but the last", 130, false, [](int t) { return t != 129; }, 1},
        {"an empty list", 0, false, [](int) { return true; }, 1},
    };
    for (const Case& c : cases) {
        std::vector<Event> events;
        std::vector<Record> kept;
        for (int i = 0; i < c.events; ++i) {
            // Dividing by 3 gives three neighbours the same position, so the comparison by tag
            // also catches a change of order among equals.
            const Event e = tagged(i / 3, i, c.isMarked(i) ? 1 : 0);
            events.push_back(e);
            if (!e.marked) kept.push_back(recordOf(e));
        }
        build(events, c.fullLastBlock);
        deleteMarkedEvents(sequence);
        EXPECT_EQ(records(), kept) << c.marks;
        EXPECT_EQ(blocks(), c.blocksAfter) << c.marks;
        EXPECT_EQ(sequence.events->previous, nullptr);
    }
}

TEST_F(DeleteMarkedEventsTest, TheBlockThatHoldsTheEndMarkerStays) {
    // The end marker lands in slot 63: its block becomes the last.
    std::vector<Event> events;
    // Events 63 to 69 are marked, so 63 remain and the end marker takes the last slot of the first
    // block. The second block is then behind the end and has to go.
    for (int i = 0; i < 70; ++i)
        events.push_back(tagged(i, i, i >= 63 ? 1 : 0));
    build(events);
    deleteMarkedEvents(sequence);
    EXPECT_EQ(blocks(), 1);
    EXPECT_EQ(countEvents(sequence.events), 63u);
    EXPECT_TRUE(sequence.events->slots[63].isEndMarker());

    // The end marker lands in slot 0 of a block: that block stays, empty.
    events.resize(65);
    // Of the 65 events the last is now marked. The 64 kept fill the first block, so the end marker
    // needs slot 0 of the second.
    for (Event& e : events)
        e.marked = tagOf(e) == 64 ? 1 : 0;
    build(events);
    deleteMarkedEvents(sequence);
    EXPECT_EQ(blocks(), 2);
    EXPECT_EQ(countEvents(sequence.events), 64u);
    EXPECT_TRUE(sequence.events->next->slots[0].isEndMarker());
}

TEST_F(DeleteMarkedEventsTest, ASequenceWithoutAListIsFine) {
    deleteMarkedEvents(sequence);
    EXPECT_EQ(sequence.events, nullptr);
}

// sortEvents

// The adjacent-swap sort as the design describes it, on plain records.
void sortBySwappingNeighbours(std::vector<Event>& events) {
    std::size_t i = 0;
    // Equal positions are not swapped, so they keep their order. After a swap the index steps
    // back, because the smaller event may belong further left still. From 3, 1, 2 the first swap
    // gives 1, 3, 2 and the next 1, 2, 3. Writing i + 1 on the left keeps an empty vector from
    // wrapping size() - 1.
    while (i + 1 < events.size()) {
        if (events[i].position > events[i + 1].position) {
            std::swap(events[i], events[i + 1]);
            if (i > 0) --i;
        } else {
            ++i;
        }
    }
}

using SortEventsTest = EventList;

TEST_F(SortEventsTest, GivesTheOrderOfTheAdjacentSwapSortOnRandomLists) {
    std::mt19937 random(20240611);
    // The second pass lets allocations fail during the sort. Order and content must be the same as
    // with memory, so sortEvents may not depend on getting a work buffer.
    for (const bool memoryShort : {false, true}) {
        for (const int size : {0, 1, 2, 63, 64, 65, 128, 129, 300, 1000}) {
            for (const int spread : {3, 1000}) {
                // A spread of 3 draws from -1 to 3, five values, so long lists are full of ties;
                // 1000 draws from -333 to 1000. Negative positions are included to catch an
                // unsigned comparison.
                std::uniform_int_distribution<Tick> position(-spread / 3, spread);
                std::vector<Event> events;
                for (int i = 0; i < size; ++i)
                    events.push_back(
                        tagged(position(random), i, static_cast<std::uint16_t>(i % 3)));
                const bool fullLastBlock = size % 64 == 0;
                // The list has to be built before the next step, which sorts the same vector in
                // place.
                build(events, fullLastBlock);
                sortBySwappingNeighbours(events);
                std::vector<Record> expected;
                for (const Event& e : events)
                    expected.push_back(recordOf(e));

                {
                    const auto scope = memoryShort ? AllocationFailureScope::failAll()
                                                   : AllocationFailureScope::countOnly();
                    sortEvents(sequence);
                }
                EXPECT_EQ(records(), expected)
                    << "size " << size << " spread " << spread << " short " << memoryShort;
                // Sorting must neither add nor drop a block: 300 events take 300 / 64 + 1 = 5, and
                // a full list of 128 takes 2. Size 0 still has its one empty block.
                EXPECT_EQ(blocks(), size / 64 + (fullLastBlock && size > 0 ? 0 : 1));
            }
        }
    }
}

TEST_F(SortEventsTest, SortedListsAreLeftAloneWithoutAnAllocation) {
    // The equal positions make this list sorted but not strictly rising. A sort that took a tie
    // for disorder would allocate or move tags here.
    buildAt({0, 0, 5, 5, 5, 9});
    const auto scope = AllocationFailureScope::countOnly();
    sortEvents(sequence);
    EXPECT_EQ(scope.attempts(), 0u);
    EXPECT_EQ(tags(), (std::vector<int>{0, 1, 2, 3, 4, 5}));

    Sequence empty;
    sortEvents(empty);
    EXPECT_EQ(empty.events, nullptr);
}

TEST_F(SortEventsTest, TheEndMarkerStopsTheSort) {
    build({tagged(5, 0), tagged(1, 1), tagged(3, 2)});
    // The three events end at the marker in slot 3. Position 0 is smaller than theirs, so a sort
    // that ran on would bring this event to the front.
    sequence.events->slots[4] = tagged(0, 3);  // a leftover behind the end marker
    sortEvents(sequence);
    EXPECT_EQ(positions(), (std::vector<Tick>{1, 3, 5}));
    EXPECT_EQ(recordOf(sequence.events->slots[4]), recordOf(tagged(0, 3)));
}

// shiftEvents

using ShiftEventsTest = EventList;

TEST_F(ShiftEventsTest, AddsTheDeltaToEveryEventUpToTheEnd) {
    buildAt({-10, 0, 256, 1000});
    // Four events put the end marker in slot 4, so slot 5 must keep its 77 through both shifts.
    sequence.events->slots[5].position = 77;  // behind the end marker
    shiftEvents(sequence, -24);
    EXPECT_EQ(positions(), (std::vector<Tick>{-34, -24, 232, 976}));
    shiftEvents(sequence, 0);
    EXPECT_EQ(positions(), (std::vector<Tick>{-34, -24, 232, 976}));
    EXPECT_EQ(sequence.events->slots[5].position, 77);

    // With 130 events the shift has to follow the next links through three blocks.
    buildAt(range(0, 130));
    shiftEvents(sequence, 1000);
    EXPECT_EQ(positions(), range(1000, 130));
}

TEST_F(ShiftEventsTest, PositionsStopAtTheLimitsInsteadOfWrapping) {
    constexpr Tick kMax = std::numeric_limits<Tick>::max();
    constexpr Tick kMin = std::numeric_limits<Tick>::min();
    // Adding 10 to kMax - 5 would overflow, so that event stops at kMax while the others move in
    // full.
    buildAt({kMin + 5, 0, kMax - 5});
    shiftEvents(sequence, 10);
    EXPECT_EQ(positions(), (std::vector<Tick>{kMin + 15, 10, kMax}));
    // The first event would pass kMin and stops there. The last goes from the clamped kMax to 0,
    // so the 5 lost in the first shift are not regained. -kMax is representable, which -kMin would
    // not be.
    shiftEvents(sequence, -kMax);
    EXPECT_EQ(positions(), (std::vector<Tick>{kMin, 10 - kMax, 0}));

    Sequence empty;
    shiftEvents(empty, 5);
}

}  // namespace
}  // namespace trelvo
