/*
 * Checks that editEventList works on a copy of a sequence's event list and swaps it in for the
 * original and its alias together. One test edits while a play session is open and follows the old
 * list until it is released; the other refuses the memory for the copy and expects the song
 * untouched.
 */
#include <gtest/gtest.h>

#include "editing/EventListEdit.h"
#include "editing/NoteEditing.h"
#include "model/EventList.h"
#include "platform/memory/Allocation.h"
#include "support/SongBuilder.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

using test::noteOff;
using test::noteOn;
using test::positionsOf;

class EventListEditTest : public ::testing::Test {
protected:
    EventListEditTest() {
        project.trackCount = 2;
        sequence = test::addSequence(project, 0, 0, 1024,
                                     {noteOn(0, 60), noteOff(100, 60), noteOn(200, 62),
                                      noteOff(300, 62)});
        alias = test::addAlias(project, 1, *sequence, 2048);
    }

    // Must stay ahead of project, which is a reference into it and is bound in declaration order.
    test::TestProject song;
    Project& project = song.project;
    Sequence* sequence = nullptr;
    Sequence* alias = nullptr;
};

// While a play session runs, the list the player may be reading stays as it
// was until the player has let go of it; the sequence and its alias have the
// edited one, sorted.
TEST_F(EventListEditTest, EditsACopyAndLeavesTheOldListToThePlayer) {
    (void)project.listRelease.playerStarts();
    // Kept to read the old list later, which is possible only until collect() has let it go. The
    // marked events at 0 and 100 move by 250 to 250 and 350, so sorting puts them between and
    // after the unmarked 200 and 300.
    EventBlock* before = sequence->events;
    sequence->events->slots[0].marked = 1;
    sequence->events->slots[1].marked = 1;
    ASSERT_TRUE(editEventList(project, *alias, [](Sequence& s) { moveMarkedNotes(s, 250, 0); }));

    EXPECT_NE(sequence->events, before);
    EXPECT_EQ(alias->events, sequence->events);
    EXPECT_EQ(positionsOf(*sequence), (std::vector<Tick>{200, 250, 300, 350}));
    EXPECT_EQ(before->slots[0].position, 0);
    EXPECT_EQ(before->slots[1].position, 100);
    EXPECT_EQ(project.listRelease.waiting(), 1u);
    project.listRelease.playerStops();
    project.listRelease.collect();
    EXPECT_EQ(project.listRelease.waiting(), 0u);
}

TEST_F(EventListEditTest, WithoutMemoryForTheCopyNothingChangesAndTheUserIsTold) {
    EventBlock* before = sequence->events;
    bool ran = false;
    {
        // The refusal ends with this block, so it covers the edit but not the checks after it.
        const auto refuse = AllocationFailureScope::failAll();
        EXPECT_FALSE(editEventList(project, *sequence, [&](Sequence&) { ran = true; }));
    }
    EXPECT_FALSE(ran);
    EXPECT_EQ(sequence->events, before);
    EXPECT_EQ(positionsOf(*sequence), (std::vector<Tick>{0, 100, 200, 300}));
    EXPECT_EQ(song.requester.messages().size(), 1u);
}

}  // namespace
}  // namespace trelvo
