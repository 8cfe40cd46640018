/*
 * Tests appendEvent, which adds events at the end of a track's pending sequence, creating that
 * sequence with the first event. Events are stored in linked blocks of 64 slots, at positions
 * relative to the sequence start, and the track's playCursor remembers the slot for the next one.
 * Filling the last slot of a block fetches the next block at once, so the tests refuse or count
 * allocations around that moment. The result, the list, the cursor and the messages shown to the
 * user are checked together.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "catalog/Catalog.h"
#include "model/AppendEvent.h"
#include "model/EventList.h"
#include "platform/memory/Allocation.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

// The exact texts the requester must show: the first when the sequence or its first block cannot
// be made, the second when a further block cannot.
const char* const kSequenceMessage = "Not enough memory for sequence/event block\n<Midi>";
const char* const kBlockMessage = "Not enough memory for event block\n<Sequenzen>";

// All tests work on track 2 and look at its pending sequence through row 2.
class AppendEventTest : public ::testing::Test {
protected:
    test::TestProject song;

    Sequence* pending() { return song.project.row(2).pendingSequence; }
    EventSlot cursor() { return song.project.track(2).playCursor; }
    bool append(Tick position, std::uint8_t status = 0x90, std::uint8_t data2 = 100) {
        return appendEvent(song.project, 2, position, status, 60, data2);
    }
    // Events 0, 1, 2, ... at positions 1024, 1025, ...
    void appendMany(int count) {
        // A failed ASSERT ends only this helper, not the test that called it.
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(append(1024 + i));
    }
    std::vector<Tick> positions() {
        std::vector<Tick> result;
        // These are relative to the sequence start: an event appended at 1000 to a sequence
        // starting at 768 reads as 232.
        for (EventWalker walk(pending()->events); !walk.done(); walk.advance())
            result.push_back(walk.event().position);
        return result;
    }
};

TEST_F(AppendEventTest, TheFirstEventMakesAPendingSequenceOnTheBeatBefore) {
    ASSERT_TRUE(append(1000));
    ASSERT_NE(pending(), nullptr);
    EXPECT_EQ(pending()->start, 768);
    EXPECT_EQ(pending()->end, 1792);
    EXPECT_EQ(pending()->name, song.project.track(2).name);
    EXPECT_EQ(pending()->events->slots[0].position, 232);
    // The cursor stands behind the last event, on the slot the next one will fill.
    EXPECT_EQ((cursor() == EventSlot{pending()->events, 1}), true);
    EXPECT_EQ(song.project.track(2).sequences, nullptr);  // not in the list yet

    ASSERT_TRUE(append(1792));  // at the end: it stays
    EXPECT_EQ(pending()->end, 1792);
    // Only an event past the end stretches the sequence, here from 1792 to 2048.
    ASSERT_TRUE(append(1800));
    EXPECT_EQ(pending()->end, 2048);
    EXPECT_EQ(positions(), (std::vector<Tick>{232, 1024, 1032}));
    EXPECT_TRUE(song.requester.messages().empty());
}

TEST_F(AppendEventTest, AnEventAtTheTopOfTheTickRangeKeepsTheEndBehindTheStart) {
    // An imported file can put an event at the largest position, past the last beat.
    ASSERT_TRUE(append(0));
    // Moving the end to a beat behind this event would overflow Tick, so the end must stop at the
    // largest value.
    ASSERT_TRUE(append(std::numeric_limits<Tick>::max()));
    EXPECT_EQ(pending()->start, 0);
    EXPECT_EQ(pending()->end, std::numeric_limits<Tick>::max());
}

TEST_F(AppendEventTest, NoteOnWithVelocityZeroIsStoredAsNoteOff) {
    struct Case {
        std::uint8_t status, data2, storedStatus;
    };
    // Only a note-on with velocity 0 changes, and it keeps its channel: 0x93 becomes 0x83. A
    // note-off or control change with a 0 keeps its status.
    for (const Case c :
         {Case{0x93, 0, 0x83}, Case{0x93, 1, 0x93}, Case{0x85, 0, 0x85}, Case{0xB3, 0, 0xB3}}) {
        ASSERT_TRUE(append(0, c.status, c.data2));
        // The event just stored is one slot before the cursor. Four events stay within the first
        // block, so the slot minus one is valid.
        const Event& stored = cursor().block->slots[static_cast<std::size_t>(cursor().slot - 1)];
        EXPECT_EQ(stored.status, c.storedStatus) << int{c.status};
        EXPECT_EQ(stored.data1, 60);
        EXPECT_EQ(stored.data2, c.data2);
    }
}

TEST_F(AppendEventTest, SixtyFourEventsLeaveTwoBlocksTheSecondEmpty) {
    appendMany(64);
    EventBlock* first = pending()->events;
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->next->next, nullptr);
    // The new block must begin with an end marker, or a walk would run on into slots that hold no
    // event.
    EXPECT_TRUE(first->next->slots[0].isEndMarker());
    EXPECT_EQ((cursor() == EventSlot{first->next, 0}), true);
    EXPECT_EQ(countEvents(first), 64u);
    EXPECT_EQ(positions().back(), 63);
}

TEST_F(AppendEventTest, AppendingCostsOneAllocationPer64Events) {
    ASSERT_TRUE(append(1024));  // creates the sequence and its first block
    // Counts allocations without refusing them.
    const auto scope = AllocationFailureScope::countOnly();
    // With the first event this makes 640, exactly ten full blocks. Each full block fetches its
    // successor, so the tenth leaves an empty eleventh.
    appendMany(639);  // slots 1..639: slot 63 of ten blocks gets written
    EXPECT_EQ(scope.attempts(), 10u);
    EXPECT_EQ(countEvents(pending()->events), 640u);
}

TEST_F(AppendEventTest, NoMemoryForTheSequenceDropsTheEventAndTheNextOneTriesAgain) {
    // Once refusing everything, once letting only the first allocation (the
    // sequence or its block) through.
    for (std::uint64_t allowed : {0u, 1u}) {
        {
            const auto scope = AllocationFailureScope::failAfter(allowed);
            EXPECT_FALSE(append(1000));
        }
        // When only one of the two allocations succeeds, no half-made sequence may stay behind, or
        // the next append would build on it.
        EXPECT_EQ(pending(), nullptr) << allowed;
    }
    EXPECT_EQ(song.requester.messages(),
              (std::vector<std::string>{kSequenceMessage, kSequenceMessage}));
    EXPECT_EQ(catalogText(59), kSequenceMessage);

    ASSERT_TRUE(append(1000));
    EXPECT_EQ(pending()->start, 768);
    EXPECT_EQ(positions(), std::vector<Tick>{232});
}

// When no block follows a filled slot 63, the list stays full and the cursor
// on that slot; later events retry the block and are dropped while it fails.
TEST_F(AppendEventTest, AfterAFailedBlockTheListStaysFullAndLaterEventsRetry) {
    // Fills slots 0 to 62 and leaves the cursor on slot 63, the last one of the block.
    appendMany(63);
    {
        const auto scope = AllocationFailureScope::failAll();
        // False does not mean the event was lost here: it is stored, and only the block after it
        // is missing.
        EXPECT_FALSE(append(2000));  // fills slot 63, gets no block
        EXPECT_FALSE(append(5000));  // retries, fails, dropped
        EXPECT_FALSE(append(5001));
    }
    EventBlock* first = pending()->events;
    EXPECT_EQ(first->next, nullptr);
    EXPECT_EQ((cursor() == EventSlot{first, 63}), true);
    EXPECT_EQ(first->slots[63].position, 2000 - 1024);
    EXPECT_EQ(countEvents(first), 64u);
    EXPECT_EQ(song.requester.messages(),
              (std::vector<std::string>{kBlockMessage, kBlockMessage, kBlockMessage}));

    // With memory back, the missing block is linked first and the event goes into its slot 0,
    // leaving the cursor on slot 1.
    ASSERT_TRUE(append(2003));
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->next->previous, first);
    EXPECT_EQ(first->next->slots[0].position, 2003 - 1024);
    EXPECT_EQ((cursor() == EventSlot{first->next, 1}), true);
    EXPECT_EQ(countEvents(first), 65u);
    EXPECT_EQ(pending()->end, 2048);  // the dropped events did not stretch it
}

TEST_F(AppendEventTest, AClearedCursorFindsTheEndOfThePendingSequenceAgain) {
    appendMany(70);
    // An empty cursor forces the append to search for the end, which lies in the second block
    // after six events.
    song.project.track(2).playCursor = {};
    ASSERT_TRUE(append(5000));
    EXPECT_EQ(countEvents(pending()->events), 71u);
    EXPECT_EQ(positions().back(), 5000 - 1024);
    // The last earlier event is still in place, so the new one was added behind it and did not
    // overwrite it.
    EXPECT_EQ(positions()[69], 69);
}

TEST_F(AppendEventTest, SystemMessagesNeverEnterTheList) {
    // Values below 0x80 are not status bytes, and those from 0xF0 up are system messages. Both are
    // refused before a sequence is made and without a message to the user.
    for (std::uint8_t status : {0x00, 0x7F, 0xF0, 0xF8, 0xFF})
        EXPECT_FALSE(append(0, status));
    EXPECT_EQ(pending(), nullptr);
    EXPECT_TRUE(song.requester.messages().empty());
}

}  // namespace
}  // namespace trelvo
