/*
 * Checks the merging of a sorted run of new events into a sequence's block list, and the test for
 * position order. The cases cover equal positions, lists that end at a block edge and a failed
 * allocation, after which the list must be unchanged.
 */
#include <gtest/gtest.h>

#include <vector>

#include "editing/EventMerge.h"
#include "editing/NoteTestSupport.h"
#include "model/EventList.h"
#include "platform/memory/Allocation.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

using test::controller;

const char* const kBlockMessage = "Not enough memory for event block\n<Sequenzen>";

TEST(EventMerge, NewEventsGoBehindTheirPositionInTheirOrder) {
    test::TestProject song;
    Sequence& s = *test::addSequenceWith(
        song.project, 0, 0,
        {controller(0, 1, 0), controller(10, 1, 1), controller(10, 1, 2), controller(20, 1, 3)});
    // The run is itself in position order. At 10 both lists have two events: the old ones come
    // first, then the new ones in their given order.
    const std::vector<Event> added{controller(-5, 2, 0), controller(10, 2, 1), controller(10, 2, 2),
                                   controller(30, 2, 3)};
    ASSERT_TRUE(insertSortedEvents(song.project, s, added.data(), added.size()));
    EXPECT_EQ(test::eventsOf(s),
              (std::vector<Event>{controller(-5, 2, 0), controller(0, 1, 0), controller(10, 1, 1),
                                  controller(10, 1, 2), controller(10, 2, 1), controller(10, 2, 2),
                                  controller(20, 1, 3), controller(30, 2, 3)}));
}

TEST(EventMerge, ListsEndingAtABlockEdge) {
    // 63 events (the end marker in the last slot) and 64 (a full block
    // without an end marker, as a failed allocation leaves it).
    for (int size : {63, 64}) {
        test::TestProject song;
        Sequence& s = *test::addSequenceWith(song.project, 0, 0, {});
        // The slots are written directly, to get exactly the fill that the case needs.
        EventBlock& block = *s.events;
        for (int i = 0; i < size; ++i)
            block.slots[static_cast<std::size_t>(i)] = controller(i, 1, i);
        // Goes behind the old event at 0, to index 1, so the rest of the block moves up by one.
        // With 63 events the new total of 64 fills the block, and the end marker needs a second
        // one.
        const Event added = controller(0, 2, 0);
        ASSERT_TRUE(insertSortedEvents(song.project, s, &added, 1)) << size;
        EXPECT_EQ(countEvents(s.events), static_cast<std::size_t>(size + 1)) << size;
        EXPECT_EQ(test::eventsOf(s)[1], added) << size;
        ASSERT_NE(block.next, nullptr);
        // The end must be found at a real slot, so the list has its end marker again, even when it
        // started without one.
        EXPECT_TRUE(findEndOfList(s.events).slot < kEventsPerBlock);
    }
}

TEST(EventMerge, WithoutTheBlocksNothingIsInserted) {
    test::TestProject song;
    std::vector<Event> events;
    for (int i = 0; i < 60; ++i)
        events.push_back(controller(i, 1, i));
    Sequence& s = *test::addSequenceWith(song.project, 0, 0, events);
    // 60 + 10 = 70 events don't fit into one block of 64, so the insertion needs a new block.
    const std::vector<Event> added(10, controller(5, 2, 0));
    {
        // Allocations fail only inside these braces; the comparisons after them run normally.
        const auto scope = AllocationFailureScope::failAll();
        EXPECT_FALSE(insertSortedEvents(song.project, s, added.data(), added.size()));
    }
    EXPECT_EQ(test::eventsOf(s), events);
    EXPECT_EQ(song.requester.messages(), (std::vector<std::string>{kBlockMessage}));
}

// An empty list and equal positions count as ordered; only a step back, here from 1 to 0, breaks
// the order.
TEST(EventMerge, OrderCheck) {
    test::TestProject song;
    EXPECT_TRUE(isPositionOrdered(nullptr));
    EXPECT_TRUE(isPositionOrdered(
        test::addSequenceWith(song.project, 0, 0, {controller(0, 1, 0), controller(0, 1, 1)})
            ->events));
    EXPECT_FALSE(isPositionOrdered(
        test::addSequenceWith(song.project, 1, 0, {controller(1, 1, 0), controller(0, 1, 1)})
            ->events));
}

}  // namespace
}  // namespace trelvo
