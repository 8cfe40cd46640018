/*
 * Checks the event list, a doubly linked chain of 64-slot blocks that ends at an end marker or
 * behind the last slot of a block with no successor. makeChain builds a chain from raw blocks and
 * fills it through a walker, and Chain frees it when its scope ends. The tests append to,
 * truncate, copy and measure such chains. AllocationFailureScope makes chosen allocations fail,
 * and the requester of TestProject collects the messages that follow.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "catalog/Catalog.h"
#include "model/EventList.h"
#include "platform/memory/Allocation.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

const char* const kBlockMessage = "Not enough memory for event block\n<Sequenzen>";

// A chain of `blocks` blocks whose first `events` slots hold events at
// positions 0, 1, 2, ... (status 0x90, the slot number in data 1).
EventBlock* makeChain(int blocks, int events) {
    EventBlock* first = nullptr;
    EventBlock* last = nullptr;
    for (int b = 0; b < blocks; ++b) {
        EventBlock* block = allocEventBlock();
        // For the first block `last` is null, so the next statement sets the head; a later block
        // is hung on the next link of the one before it.
        block->previous = last;
        (last ? last->next : first) = block;
        last = block;
    }
    // A fresh slot reads as the end marker, so the loop counts by itself and does not ask done().
    // `events` may be at most 64 * blocks; at exactly that number the chain is full and has no end
    // marker.
    EventWalker walk(first);
    for (int i = 0; i < events; ++i, walk.advance())
        walk.event() = Event{i, 0x90, static_cast<std::uint8_t>(i & 0x7F), 100};
    return first;
}

int countBlocks(const EventBlock* first) {
    int count = 0;
    for (; first != nullptr; first = first->next)
        ++count;
    return count;
}

// Frees the chain it holds when the test ends.
struct Chain {
    EventBlock* first;
    ~Chain() { freeEventList(first); }
};

TEST(EventListTest, AllocEventBlockGivesAZeroFilledUnlinkedBlockOrNoneWithoutAMessage) {
    Chain block{allocEventBlock()};
    ASSERT_NE(block.first, nullptr);
    EXPECT_EQ(block.first->previous, nullptr);
    EXPECT_EQ(block.first->next, nullptr);
    for (const Event& event : block.first->slots) {
        EXPECT_EQ(event.position, 0);
        EXPECT_EQ(event.status, 0);
        EXPECT_EQ(event.marked, 0);
    }

    // The scope starts after the first block was allocated, so that block is unaffected.
    const auto scope = AllocationFailureScope::failAll();
    EXPECT_EQ(allocEventBlock(), nullptr);
}

TEST(EventListTest, AppendEventBlockLinksAFreshBlockBothWays) {
    test::TestProject song;
    Chain list{makeChain(1, 64)};
    ASSERT_TRUE(appendEventBlock(song.project, *list.first));
    EventBlock* added = list.first->next;
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->previous, list.first);
    EXPECT_EQ(added->next, nullptr);
    EXPECT_TRUE(added->slots[0].isEndMarker());
    EXPECT_TRUE(song.requester.messages().empty());
}

TEST(EventListTest, AppendEventBlockFailureShowsTheMessageAndLeavesTheBlockLast) {
    test::TestProject song;
    Chain list{makeChain(1, 64)};
    {
        // The inner braces end the failure before the checks, so just the append runs without
        // memory.
        const auto scope = AllocationFailureScope::failAll();
        EXPECT_FALSE(appendEventBlock(song.project, *list.first));
    }
    EXPECT_EQ(list.first->next, nullptr);
    EXPECT_EQ(song.requester.messages(), std::vector<std::string>{kBlockMessage});
    EXPECT_EQ(catalogText(173), kBlockMessage);
}

TEST(EventListTest, TruncateReleasesEveryLaterBlock) {
    Chain list{makeChain(3, 150)};
    truncateEventList(*list.first);
    EXPECT_EQ(list.first->next, nullptr);
    // The 150 events took 64, 64 and 22 slots. The remaining block is full and has no end marker,
    // so the count has to stop at the null next link.
    EXPECT_EQ(countEvents(list.first), 64u);

    truncateEventList(*list.first);  // already the last: nothing happens
    EXPECT_EQ(countBlocks(list.first), 1);
}

TEST(EventListTest, CopyCopiesEveryBlockWithEventsAndMarks) {
    test::TestProject song;
    Chain source{makeChain(3, 130)};
    source.first->slots[5].marked = 1;
    source.first->next->slots[0].marked = 7;

    Chain copy{copyEventList(song.project, source.first)};
    ASSERT_EQ(countBlocks(copy.first), 3);
    EXPECT_EQ(copy.first->previous, nullptr);
    const EventBlock* s = source.first;
    for (const EventBlock* c = copy.first; c != nullptr; c = c->next, s = s->next) {
        EXPECT_NE(c, s);
        if (c->next) {
            EXPECT_EQ(c->next->previous, c);
        }
        // Comparing whole blocks also covers the slots from the end marker on: of the 130 events,
        // 2 lie in the third block and its end marker is in slot 2.
        for (std::size_t i = 0; i < kEventsPerBlock; ++i) {
            EXPECT_EQ(c->slots[i].position, s->slots[i].position);
            EXPECT_EQ(c->slots[i].status, s->slots[i].status);
            EXPECT_EQ(c->slots[i].data1, s->slots[i].data1);
            EXPECT_EQ(c->slots[i].data2, s->slots[i].data2);
            EXPECT_EQ(c->slots[i].marked, s->slots[i].marked);
        }
    }
    EXPECT_EQ(copy.first->slots[5].marked, 1);
    EXPECT_EQ(copy.first->next->slots[0].marked, 7);
    EXPECT_EQ(copyEventList(song.project, nullptr), nullptr);
    EXPECT_TRUE(song.requester.messages().empty());
}

TEST(EventListTest, CopyEndsWhereMemoryRunsOutWithOneMessage) {
    struct Case {
        std::uint64_t failingAllocation;
        int blocksCopied;
    };
    // A copied block costs one allocation, so when number n fails, n - 1 blocks remain. In Case{2,
    // 1} the second allocation fails and the first block alone comes back as a usable list.
    for (const Case c : {Case{1, 0}, Case{2, 1}, Case{3, 2}}) {
        test::TestProject song;
        Chain source{makeChain(3, 150)};
        Chain copy{nullptr};
        {
            const auto scope = AllocationFailureScope::failOnly(c.failingAllocation);
            copy.first = copyEventList(song.project, source.first);
        }
        EXPECT_EQ(countBlocks(copy.first), c.blocksCopied) << c.failingAllocation;
        // The first two source blocks are full, 150 = 64 + 64 + 22, so a shortened copy counts 64
        // events per block and has no end marker.
        EXPECT_EQ(countEvents(copy.first), static_cast<std::size_t>(64 * c.blocksCopied));
        EXPECT_EQ(song.requester.messages(), std::vector<std::string>{kBlockMessage});
    }
}

TEST(EventListTest, FindEndOfListAndCountEvents) {
    struct Case {
        const char* list;
        int blocks;
        int events;
        int endBlock;  // index of the block of the end, -1 for none
        int endSlot;
    };
    // Without an end marker the end is slot 64, one past the last slot: 128 events in two blocks
    // end at block 1, slot 64. With 130 events two slots of block 2 are taken, so the end is its
    // slot 2.
    const Case cases[] = {
        {"no blocks", 0, 0, -1, 0},
        {"one empty block", 1, 0, 0, 0},
        {"three events", 1, 3, 0, 3},
        {"end marker in the last slot", 1, 63, 0, 63},
        {"64 events and an empty block", 2, 64, 1, 0},
        {"full last block without a next block", 1, 64, 0, 64},
        {"two full blocks", 2, 128, 1, 64},
        {"into the third block", 3, 130, 2, 2},
    };
    for (const Case& c : cases) {
        Chain list{makeChain(c.blocks, c.events)};
        EventBlock* expectedBlock = list.first;
        for (int i = 0; i < c.endBlock; ++i)
            expectedBlock = expectedBlock->next;
        if (c.endBlock < 0) expectedBlock = nullptr;

        const EventSlot end = findEndOfList(list.first);
        EXPECT_EQ(end.block, expectedBlock) << c.list;
        EXPECT_EQ(end.slot, c.endSlot) << c.list;
        EXPECT_EQ(countEvents(list.first), static_cast<std::size_t>(c.events)) << c.list;

        // The walker has to stop at the same end, and the positions must run 0, 1, 2 and on
        // without a gap where it crosses into the next block.
        int walked = 0;
        for (EventWalker walk(list.first); !walk.done(); walk.advance()) {
            EXPECT_EQ(walk.event().position, walked) << c.list;
            ++walked;
        }
        EXPECT_EQ(walked, c.events) << c.list;
    }
}

}  // namespace
}  // namespace trelvo
