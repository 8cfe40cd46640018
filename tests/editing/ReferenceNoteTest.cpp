/*
 * Follows one chosen event, the reference, through the editor's edits and checks which event it
 * names afterwards, if any. The first two tests use the reference alone and show that it is picked
 * by identity but later recognised by index and content. The table then runs each edit in a
 * session, either through a command or through direct list changes that tell the reference about
 * themselves. An edit made by hand has to report in-place changes before it sorts, or the event
 * can't be found again under its new values.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "editing/ControllerTestSupport.h"
#include "editing/EditorCommands.h"
#include "editing/EditorSession.h"
#include "editing/NoteEditing.h"
#include "editing/ReferenceNote.h"
#include "model/EventOrder.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

using test::controller;
using test::markedEvent;
using test::noteOff;
using test::noteOn;

// The index must lie within the list, as the walk doesn't check for its end. The result refers to
// the event inside its block, which is what ReferenceNote::set needs.
Event& eventAt(Sequence& s, std::size_t index) {
    EventWalker walk(s.events);
    for (std::size_t i = 0; i < index; ++i)
        walk.advance();
    return walk.event();
}

TEST(ReferenceNote, OnlyAnEventOfTheListCanBeTheReference) {
    test::TestProject song;
    Sequence& s = *test::sequenceHolding(song.project, 0, {noteOn(0, 60)});
    ReferenceNote reference;
    // Equal in content to the event in the list, but a separate object, so setting it must leave
    // the reference empty.
    const Event outside = noteOn(0, 60);
    reference.set(s, outside);
    EXPECT_FALSE(reference.value(s));
    reference.set(s, eventAt(s, 0));
    EXPECT_EQ(reference.value(s), noteOn(0, 60));
    EXPECT_EQ(reference.index(), 0u);
}

TEST(ReferenceNote, AChangeItWasNotToldOfHidesItInsteadOfShowingAnotherEvent) {
    test::TestProject song;
    Sequence& s = *test::sequenceHolding(song.project, 0, {noteOn(10, 60), noteOff(20, 60)});
    ReferenceNote reference;
    reference.set(s, eventAt(s, 1));
    insertEvent(song.project, s, 0, 0x90, 40, 1, 0);  // the note-off now lies one further
    // Index 1 now holds the note-on at 10, which differs from the remembered note-off, so no value
    // is given.
    EXPECT_FALSE(reference.value(s));
    deleteMarkedEvents(s);
    eventAt(s, 0).marked = 1;
    deleteMarkedEvents(s);  // the list is back to two events, the note-off at index 1
    // The reference was only hidden, not forgotten: once index 1 holds an equal event again, the
    // value returns.
    EXPECT_EQ(reference.value(s), noteOff(20, 60));
}

// Every edit that moves or replaces events, with the reference set on one
// event first: what the reference is afterwards.
TEST(ReferenceNote, FollowsItsEventThroughEveryEditThatMovesEvents) {
    struct Case {
        const char* what;
        std::vector<Event> events;
        // Index of the reference event in the list before the edit.
        std::size_t reference;
        std::function<void(Project&, EditorSession&, Sequence&)> edit;
        // The expected event with its mark, as that takes part in the comparison; nullopt if the
        // reference must be gone.
        std::optional<Event> after;
    };
    // Where an edit changes the event, the expected value can be worked out: the drag gives 10 +
    // 100 + 5 = 115, the copy 10 + 64 = 74, grid 6 with its step of 64 brings 70 to 64, the
    // compressor makes 64 + 36 / 2 = 82 of 100, and smoothing 0, 90, 0 gives 30. The deleted event
    // has an equal twin, which must not be taken for it.
    const Case cases[] = {
        {"an event inserted before it",
         {noteOn(10, 60), noteOff(50, 60)},
         1,
         [](Project& p, EditorSession& e, Sequence& s) {
             insertEvent(p, s, 20, 0xB0, 7, 1, 0);
             recordEditCommand(p, e, 242, EventChange::Reordered);
         },
         noteOff(50, 60)},
        {"an event inserted behind it",
         {noteOn(10, 60), noteOff(50, 60)},
         0,
         [](Project& p, EditorSession& e, Sequence& s) {
             insertEvent(p, s, 20, 0xB0, 7, 1, 0);
             recordEditCommand(p, e, 242, EventChange::Reordered);
         },
         noteOn(10, 60)},
        {"marked events deleted before it",
         {markedEvent(noteOn(10, 60)), markedEvent(noteOn(10, 60)), noteOn(10, 60),
          noteOff(90, 60)},
         2,
         [](Project& p, EditorSession& e, Sequence&) { deleteCommand(p, e, DeleteTrigger::Key); },
         noteOn(10, 60)},
        {"deleted itself, with a twin left",
         {noteOn(10, 60), markedEvent(noteOn(10, 60)), noteOff(90, 60)},
         1,
         [](Project& p, EditorSession& e, Sequence&) { deleteCommand(p, e, DeleteTrigger::Menu); },
         std::nullopt},
        {"moved by a drag and sorted",
         {markedEvent(noteOn(10, 60)), noteOn(20, 62), markedEvent(noteOff(30, 60)),
          noteOff(40, 62)},
         0,
         [](Project& p, EditorSession& e, Sequence& s) {
             moveMarkedNotes(s, 100, 1);
             // Reported after each move and before the sort, so the reference holds the event's
             // new position and key when the sort changes its index.
             e.reference().changedInPlace(s);
             moveMarkedNotes(s, 5, 0);
             e.reference().changedInPlace(s);
             sortEvents(s);
             recordEditCommand(p, e, 240, EventChange::Reordered);
         },
         markedEvent(noteOn(115, 61))},
        {"duplicated: it follows the marked copy the drag moves",
         {markedEvent(noteOn(10, 60)), markedEvent(noteOff(30, 60))},
         0,
         [](Project& p, EditorSession& e, Sequence& s) {
             duplicateMarkedEvents(p, s);
             // Duplicating clears the mark of the original and marks the copy. The reference must
             // change over to the copy now, before the move separates the two positions.
             e.reference().reordered(s);
             moveMarkedNotes(s, 64, 0);
             e.reference().changedInPlace(s);
             sortEvents(s);
             recordEditCommand(p, e, 240, EventChange::Reordered);
         },
         markedEvent(noteOn(74, 60))},
        {"quantized with the marked notes",
         {noteOn(0, 50), markedEvent(noteOn(100, 60)), noteOff(120, 50),
          markedEvent(noteOff(200, 60))},
         1,
         [](Project& p, EditorSession& e, Sequence&) {
             quantizeCommand(p, e, QuantizeMode::Starts, 8);
         },
         markedEvent(noteOn(0, 60))},
        {"quantized ends leave it",
         {markedEvent(noteOn(100, 60)), markedEvent(noteOff(200, 60))},
         0,
         [](Project& p, EditorSession& e, Sequence&) {
             quantizeCommand(p, e, QuantizeMode::Ends, 8);
         },
         markedEvent(noteOn(100, 60))},
        {"repaired around it",
         {markedEvent(noteOn(0, 60)), noteOn(100, 60), noteOff(200, 60), noteOff(300, 60)},
         0,
         [](Project& p, EditorSession& e, Sequence&) { repairNotesCommand(p, e); },
         noteOn(0, 60)},
        {"reduced onto the grid",
         {markedEvent(controller(10, 7, 1)), markedEvent(controller(70, 7, 2))},
         1,
         [](Project& p, EditorSession& e, Sequence&) { reduceCommand(p, e, 6); },
         controller(64, 7, 2)},
        {"reduced away",
         {markedEvent(controller(10, 7, 1)), markedEvent(controller(20, 7, 2))},
         0,
         [](Project& p, EditorSession& e, Sequence&) { reduceCommand(p, e, 6); },
         std::nullopt},
        {"its value compressed",
         {markedEvent(noteOn(0, 60, 100)), noteOff(10, 60)},
         0,
         [](Project& p, EditorSession& e, Sequence&) {
             compressorCommand(p, e, CompressorSettings{64, 1, 0});
         },
         markedEvent(noteOn(0, 60, 82))},
        {"its value smoothed",
         {markedEvent(controller(0, 7, 0)), markedEvent(controller(1, 7, 90)),
          markedEvent(controller(2, 7, 0))},
         1,
         [](Project& p, EditorSession& e, Sequence&) { smoothCommand(p, e); },
         markedEvent(controller(1, 7, 30))},
        {"undo of an edit elsewhere, then redo",
         {noteOn(0, 60), markedEvent(controller(5, 7, 1)), noteOff(10, 60)},
         2,
         [](Project& p, EditorSession& e, Sequence&) {
             // Deleting the controller shifts the note-off from index 2 to 1, undo shifts it back
             // and redo shifts it again, so the reference has to be found anew each time.
             deleteCommand(p, e, DeleteTrigger::Menu);
             undoCommand(p, e);
             redoCommand(p, e);
         },
         noteOff(10, 60)},
        {"undo of its own change",
         {noteOn(0, 60, 100), noteOff(10, 60)},
         0,
         [](Project& p, EditorSession& e, Sequence& s) {
             s.events->slots[0].data2 = 5;
             // Reported as in place, the new value 5 belongs to the reference. Undo brings back
             // 100, and the reference is expected to be gone, not to show the older value.
             recordEditCommand(p, e, 239, EventChange::InPlace);
             undoCommand(p, e);
         },
         std::nullopt},
    };
    for (const Case& c : cases) {
        test::TestProject song;
        EditorSession session;
        Sequence& s = *test::sequenceHolding(song.project, 0, {});
        session.open(song.project, s);
        // The events come in after opening, which clears the marks.
        freeEventList(s.events);
        s.events = allocEventBlock();
        for (std::size_t i = 0; i < c.events.size(); ++i)
            s.events->slots[i] = c.events[i];
        // The history still begins with the empty list that was opened. Clearing it and pushing a
        // new opening step makes undo return to the events of the case.
        session.history().clearUndoHistory();
        session.history().pushUndoStep(song.project, s, kOpeningStepLabel);
        // Set only now, because it takes an event inside the current list and the earlier block is
        // gone.
        session.reference().set(s, eventAt(s, c.reference));

        c.edit(song.project, session, s);
        EXPECT_EQ(session.reference().value(s), c.after) << c.what;
    }
}

}  // namespace
}  // namespace trelvo
