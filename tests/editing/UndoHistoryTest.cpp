/*
 * Checks the undo history of one sequence through a small test project. A step is a copy of the
 * sequence's whole event list, pushed after a change together with a label number; undo and redo
 * copy a neighbouring step back into the sequence. An opening step is pushed before the first
 * edit, since undo needs an earlier state to return to. The tests follow the labels, the redo
 * branch, aliases that share the list, and failing allocations, where an undo must leave the
 * sequence and the history position as they were.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/Catalog.h"
#include "editing/ControllerTestSupport.h"
#include "editing/UndoHistory.h"
#include "model/EventList.h"
#include "platform/memory/Allocation.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

using test::controller;
using test::markedEvent;
using test::noteOff;
using test::noteOn;

// Step labels are numbers that the history turns into words: 240 reads back as "Move Notes", 244
// as "Delete" and 255 as "Smooth".
constexpr int kMoveNotes = 240;
constexpr int kDelete = 244;
constexpr int kSmooth = 255;

class UndoHistoryTest : public ::testing::Test {
protected:
    // Declared before the history, so it is built first and destroyed last.
    test::TestProject song;
    UndoHistory history;

    Sequence& sequenceWith(const std::vector<Event>& events) {
        return *test::sequenceHolding(song.project, 0, events);
    }

    // An edit: the first event's value changes, then the step is recorded.
    void edit(Sequence& s, int value, int label) {
        // The change comes before the push because a step holds the state after its edit. The
        // sequence must have a first block here, as it is written through without a check.
        s.events->slots[0].data2 = static_cast<std::uint8_t>(value);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(history.pushUndoStep(song.project, s, label));
    }

    // Undo label first, redo label second; "--" means that there is no step to reach in that
    // direction.
    std::vector<std::string> labels() const {
        return {std::string(history.undoLabel()), std::string(history.redoLabel())};
    }
};

// The remainder keeps controller values within 0 to 127: event 127 has value 127, event 128 starts
// again at 0, and event 149 has 21.
std::vector<Event> manyEvents(int count) {
    std::vector<Event> events;
    for (int i = 0; i < count; ++i)
        events.push_back(controller(i, 7, i % 128));
    return events;
}

TEST_F(UndoHistoryTest, LabelsFollowTheStepsUndoAndRedoWouldReach) {
    Sequence& s = sequenceWith({controller(0, 7, 0)});
    EXPECT_EQ(labels(), (std::vector<std::string>{"--", "--"}));  // nothing recorded
    // The opening step is the state to return to and not an edit to take back, so the undo label
    // stays "--".
    ASSERT_TRUE(history.pushUndoStep(song.project, s, kOpeningStepLabel));
    EXPECT_EQ(labels(), (std::vector<std::string>{"--", "--"}));
    edit(s, 1, kMoveNotes);
    EXPECT_EQ(labels(), (std::vector<std::string>{"Move Notes", "--"}));
    edit(s, 2, kSmooth);
    EXPECT_EQ(labels(), (std::vector<std::string>{"Smooth", "--"}));

    // The position moves from the step with value 2 to the one with value 1. The step just left
    // now names the redo, and the one arrived at names the next undo.
    ASSERT_TRUE(history.undoStep(song.project, s));
    EXPECT_EQ(labels(), (std::vector<std::string>{"Move Notes", "Smooth"}));
    EXPECT_EQ(s.events->slots[0].data2, 1);
    ASSERT_TRUE(history.undoStep(song.project, s));
    EXPECT_EQ(labels(), (std::vector<std::string>{"--", "Move Notes"}));
    EXPECT_EQ(s.events->slots[0].data2, 0);
    // The position is on the opening step, so there is nothing earlier to copy.
    EXPECT_FALSE(history.undoStep(song.project, s));

    ASSERT_TRUE(history.redoStep(song.project, s));
    ASSERT_TRUE(history.redoStep(song.project, s));
    EXPECT_EQ(s.events->slots[0].data2, 2);
    EXPECT_FALSE(history.redoStep(song.project, s));
    EXPECT_EQ(labels(), (std::vector<std::string>{"Smooth", "--"}));
}

TEST_F(UndoHistoryTest, WithOnlyTheOpeningStepUndoAndRedoDoNothing) {
    Sequence& s = sequenceWith({controller(0, 7, 0)});
    EXPECT_FALSE(history.undoStep(song.project, s));  // empty
    ASSERT_TRUE(history.pushUndoStep(song.project, s, kOpeningStepLabel));
    // Comparing the block pointer, not the events, shows that a refused undo or redo does not even
    // swap in an equal copy.
    EventBlock* list = s.events;
    EXPECT_FALSE(history.undoStep(song.project, s));
    EXPECT_FALSE(history.redoStep(song.project, s));
    EXPECT_EQ(s.events, list);
}

TEST_F(UndoHistoryTest, AnEditAfterUndoDiscardsTheRedoBranch) {
    Sequence& s = sequenceWith({controller(0, 7, 0)});
    ASSERT_TRUE(history.pushUndoStep(song.project, s, kOpeningStepLabel));
    edit(s, 1, kMoveNotes);
    edit(s, 2, kSmooth);
    ASSERT_TRUE(history.undoStep(song.project, s));
    ASSERT_TRUE(history.undoStep(song.project, s));
    // Three steps exist and the position is on the first. Pushing here drops the two behind it, so
    // the opening step and this one are left: a count of 2.
    edit(s, 3, kDelete);
    EXPECT_EQ(history.stepCount(), 2u);
    EXPECT_EQ(labels(), (std::vector<std::string>{"Delete", "--"}));
    EXPECT_FALSE(history.redoStep(song.project, s));
    // Goes straight to the opening value 0; the values 1 and 2 went with the dropped steps.
    ASSERT_TRUE(history.undoStep(song.project, s));
    EXPECT_EQ(s.events->slots[0].data2, 0);
}

TEST_F(UndoHistoryTest, UndoAndRedoRestoreWholeListsWithTheirMarks) {
    const std::vector<Event> opening = manyEvents(150);  // three blocks
    Sequence& s = sequenceWith(opening);
    ASSERT_TRUE(history.pushUndoStep(song.project, s, kOpeningStepLabel));
    // The edit marks an event and leaves a single block.
    freeEventList(s.events);
    // The recorded step has blocks of its own, so the sequence's list can be freed and replaced
    // without touching what undo will restore.
    s.events = allocEventBlock();
    s.events->slots[0] = markedEvent(noteOn(5, 60));
    ASSERT_TRUE(history.pushUndoStep(song.project, s, kDelete));

    ASSERT_TRUE(history.undoStep(song.project, s));
    EXPECT_EQ(test::eventsOf(s), opening);
    ASSERT_TRUE(history.redoStep(song.project, s));
    EXPECT_EQ(test::eventsOf(s), (std::vector<Event>{markedEvent(noteOn(5, 60))}));
    // Nothing of the three-block list may stay chained behind the restored single block.
    EXPECT_EQ(s.events->next, nullptr);
}

TEST_F(UndoHistoryTest, StepsAreCopiesTheSequenceDoesNotShare) {
    Sequence& s = sequenceWith({controller(0, 7, 0)});
    ASSERT_TRUE(history.pushUndoStep(song.project, s, kOpeningStepLabel));
    edit(s, 1, kMoveNotes);
    ASSERT_TRUE(history.undoStep(song.project, s));
    s.events->slots[0].data2 = 99;  // changing the restored list leaves the step alone
    // The redo and undo bring the opening step back a second time. Had the first undo handed out
    // the step's own blocks, the 99 would show up here.
    ASSERT_TRUE(history.redoStep(song.project, s));
    ASSERT_TRUE(history.undoStep(song.project, s));
    EXPECT_EQ(s.events->slots[0].data2, 0);
}

TEST_F(UndoHistoryTest, AliasesShareTheRestoredList) {
    Sequence& s = sequenceWith({controller(0, 7, 0)});
    Sequence* inTrack = test::addAlias(song.project, 1, s, 4096);
    ASSERT_TRUE(history.pushUndoStep(song.project, s, kOpeningStepLabel));
    edit(s, 1, kMoveNotes);
    // Cleared so that the request checked after the undo can only come from the undo itself.
    song.project.row(1).redraw = RedrawRequest::None;

    ASSERT_TRUE(history.undoStep(song.project, s));
    // Undo gives the original a new list, so each alias pointer has to follow; otherwise it would
    // still point at the replaced blocks.
    EXPECT_EQ(inTrack->events, s.events);
    EXPECT_EQ(inTrack->start, 4096);  // a start delta of 0
    EXPECT_EQ(song.project.row(1).redraw, RedrawRequest::Content);
    ASSERT_TRUE(history.redoStep(song.project, s));
    EXPECT_EQ(inTrack->events, s.events);
    EXPECT_EQ(test::eventsOf(*inTrack)[0].data2, 1);
}

TEST_F(UndoHistoryTest, AStepIsRecordedWholeOrNotAtAll) {
    // Allocation 1 is the step record, 2..4 the blocks of the copy.
    for (std::uint64_t failing = 1; failing <= 4; ++failing) {
        test::TestProject fresh;
        UndoHistory h;
        Sequence& s = *test::sequenceHolding(fresh.project, 0, manyEvents(150));
        ASSERT_TRUE(h.pushUndoStep(fresh.project, s, kOpeningStepLabel));
        s.events->slots[0].data2 = 1;
        ASSERT_TRUE(h.pushUndoStep(fresh.project, s, kMoveNotes));
        // Leaves the "Move Notes" step as a redo branch, so the failing push has something to
        // drop.
        ASSERT_TRUE(h.undoStep(fresh.project, s));
        s.events->slots[0].data2 = 2;
        {
            // The inner block ends the failure scope before the checks, so only the push runs with
            // the failing allocation.
            const auto scope = AllocationFailureScope::failOnly(failing);
            EXPECT_FALSE(h.pushUndoStep(fresh.project, s, kSmooth)) << failing;
        }
        EXPECT_EQ(fresh.requester.messages(),
                  (std::vector<std::string>{"Not enough memory for event block\n<Sequenzen>"}))
            << failing;
        EXPECT_EQ(std::string(catalogText(173)), fresh.requester.messages()[0]);
        // The redo branch went as for any edit; the edit itself stays.
        EXPECT_EQ(h.stepCount(), 1u) << failing;
        // Only the opening step is left, and the position is on it, so neither direction has a
        // step.
        EXPECT_EQ(h.undoLabel(), "--");
        EXPECT_EQ(h.redoLabel(), "--");
        // The sequence keeps the value 2 although no step holds it: a failed push costs the undo
        // step and not the edit.
        EXPECT_EQ(s.events->slots[0].data2, 2);
        EXPECT_EQ(countEvents(s.events), 150u);
    }
}

TEST_F(UndoHistoryTest, AnUndoThatCannotCopyChangesNothing) {
    // An undo makes no step record, only the copy, so its three allocations are the three blocks
    // of 150 events.
    for (std::uint64_t failing = 1; failing <= 3; ++failing) {
        test::TestProject fresh;
        UndoHistory h;
        Sequence& s = *test::sequenceHolding(fresh.project, 0, manyEvents(150));
        ASSERT_TRUE(h.pushUndoStep(fresh.project, s, kOpeningStepLabel));
        s.events->slots[0].data2 = 1;
        ASSERT_TRUE(h.pushUndoStep(fresh.project, s, kMoveNotes));
        EventBlock* list = s.events;
        {
            const auto scope = AllocationFailureScope::failOnly(failing);
            EXPECT_FALSE(h.undoStep(fresh.project, s)) << failing;
        }
        EXPECT_EQ(fresh.requester.messages().size(), 1u);
        // The copy must be complete before the old list is given up, so after a failure the
        // sequence still has the very same blocks.
        EXPECT_EQ(s.events, list);
        EXPECT_EQ(s.events->slots[0].data2, 1);
        EXPECT_EQ(h.undoLabel(), "Move Notes");
        // With memory available again the same undo works, which shows that the failed one did not
        // move the position.
        EXPECT_TRUE(h.undoStep(fresh.project, s));
        EXPECT_EQ(s.events->slots[0].data2, 0);
    }
}

TEST_F(UndoHistoryTest, AListWithoutBlocksIsRecordedAndRestored) {
    Sequence& s = sequenceWith({});
    freeEventList(s.events);
    // A null list is a state of its own, different from a list with one empty block, and a step
    // has to keep that difference.
    s.events = nullptr;
    ASSERT_TRUE(history.pushUndoStep(song.project, s, kOpeningStepLabel));
    s.events = allocEventBlock();
    s.events->slots[0] = controller(0, 7, 1);
    ASSERT_TRUE(history.pushUndoStep(song.project, s, kMoveNotes));
    ASSERT_TRUE(history.undoStep(song.project, s));
    // Undo must give back null here and not a fresh empty block.
    EXPECT_EQ(s.events, nullptr);
    ASSERT_TRUE(history.redoStep(song.project, s));
    EXPECT_EQ(test::eventsOf(s), (std::vector<Event>{controller(0, 7, 1)}));
}

TEST_F(UndoHistoryTest, ClearingForgetsEveryStep) {
    Sequence& s = sequenceWith({controller(0, 7, 0)});
    ASSERT_TRUE(history.pushUndoStep(song.project, s, kOpeningStepLabel));
    edit(s, 1, kMoveNotes);
    history.clearUndoHistory();
    EXPECT_TRUE(history.empty());
    EXPECT_EQ(labels(), (std::vector<std::string>{"--", "--"}));
    EXPECT_FALSE(history.undoStep(song.project, s));
    // Clearing touches the history only; the sequence keeps the value of the last edit.
    EXPECT_EQ(s.events->slots[0].data2, 1);
}

}  // namespace
}  // namespace trelvo
