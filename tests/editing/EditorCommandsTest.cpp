/*
 * Runs the editor's commands on a test project through one EditorSession and checks the redraw
 * flags they return, the event list, the history and the title. The fixture puts a sequence into
 * track 0 and opens it, which clears its marks and records the first history step. So a test marks
 * its events only after opening, and an untouched history counts 1 step, while one recorded edit
 * makes it 2. A command that refuses or has nothing to work on returns EditorRedraw::None and adds
 * no step.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "catalog/Catalog.h"
#include "editing/ControllerTestSupport.h"
#include "editing/EditorCommands.h"
#include "editing/EditorSession.h"
#include "editing/EditorTitle.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

using test::controller;
using test::markedEvent;
using test::noteOff;
using test::noteOn;

class EditorCommands : public ::testing::Test {
protected:
    // Declared ahead of the session, so the project is destroyed after it: members go in reverse
    // order.
    test::TestProject song;
    EditorSession session;

    // Gives track and sequence a name because the title shows both as "Bass: Riff". Marks passed
    // in the events don't survive the opening, so a test that needs marked events calls markAll
    // afterwards.
    Sequence& open(const std::vector<Event>& events) {
        song.project.track(0).name.assign("Bass");
        Sequence* s = test::sequenceHolding(song.project, 0, events);
        s->name.assign("Riff");
        session.open(song.project, *s);
        return *s;
    }

    std::string title() const { return editorTitle(song.project, session); }

    // Sets the marks directly in the list, past the commands, so neither a history step nor a
    // redraw comes from it.
    void markAll(Sequence& s) {
        for (EventWalker walk(s.events); !walk.done(); walk.advance())
            walk.event().marked = 1;
    }
};

TEST_F(EditorCommands, OpeningClearsMarksBuildsLanesAndRecordsTheOpeningStep) {
    // One event goes in marked, to show that opening clears it. The controller stands before the
    // pitch bend in the list, yet the pitch bend gets lane 0.
    Sequence& s = open({markedEvent(noteOn(0, 60)), controller(10, 7, 1), test::pitchBend(20, 64),
                        noteOff(30, 60)});
    EXPECT_EQ(title(), "Editor [ Bass: Riff ]     UNDO: --, REDO: --");
    EXPECT_EQ(session.history().stepCount(), 1u);
    // The controller and the pitch bend make one lane each; the two note events make none.
    EXPECT_EQ(session.lanes().count(), 2);
    EXPECT_EQ(session.lanes().at(0), kPitchBendLane);
    EXPECT_EQ(session.controllerTable(), &song.project.instruments.defaultInstrument().controllers);
    for (const Event& e : test::eventsOf(s))
        EXPECT_EQ(e.marked, 0);
    // A newly opened sequence has no reference note until one is set.
    EXPECT_FALSE(session.reference().value(s));

    // Opening another sequence starts its own history.
    EXPECT_EQ(recordEditCommand(song.project, session, 240, EventChange::InPlace),
              EditorRedraw::Events | EditorRedraw::Title | EditorRedraw::InfoStrip);
    // An empty sequence in the same track: after the recorded edit the history held more than the
    // opening step, so a count of 1 shows that the old steps are gone.
    Sequence* other = test::sequenceHolding(song.project, 0, {});
    session.open(song.project, *other);
    EXPECT_EQ(session.history().stepCount(), 1u);
    EXPECT_EQ(session.lanes().count(), 0);

    // Closing leaves no step at all, not even the opening one, and the title falls back to empty
    // names.
    session.close();
    EXPECT_TRUE(session.history().empty());
    EXPECT_EQ(title(), "Editor [ :  ]     UNDO: --, REDO: --");
}

// Runs each command in a project of its own and compares the label, the step count and the redraw
// requests. A new command that records a step needs just another row in the table.
TEST_F(EditorCommands, EachEditRecordsItsLabelledStepAndRedrawsTheArrangeRow) {
    struct Case {
        const char* what;
        std::function<EditorRedraw(Project&, EditorSession&)> run;
        int label;
        // Whether the command also asks for the arrange row to be redrawn. Of the commands in the
        // table only the compressor expects no such request.
        bool arrangeRow;
    };
    const Case cases[] = {
        {"Note(s) > Delete",
         [](Project& p, EditorSession& e) { return deleteCommand(p, e, DeleteTrigger::Menu); }, 244,
         true},
        {"Del key",
         [](Project& p, EditorSession& e) { return deleteCommand(p, e, DeleteTrigger::Key); }, 256,
         true},
        {"Quantize > Starts",
         [](Project& p, EditorSession& e) {
             return quantizeCommand(p, e, QuantizeMode::Starts, 6);
         },
         249, true},
        {"Quantize > Ends",
         [](Project& p, EditorSession& e) { return quantizeCommand(p, e, QuantizeMode::Ends, 6); },
         251, true},
        {"Quantize > Starts Nearer",
         [](Project& p, EditorSession& e) {
             return quantizeCommand(p, e, QuantizeMode::StartsNearer, 6);
         },
         252, true},
        {"Compressor",
         [](Project& p, EditorSession& e) {
             return compressorCommand(p, e, CompressorSettings{64, 1, 0});
         },
         248, false},
        {"Repair Notes", [](Project& p, EditorSession& e) { return repairNotesCommand(p, e); }, 253,
         true},
        {"Reduce", [](Project& p, EditorSession& e) { return reduceCommand(p, e, 6); }, 254, true},
        {"Smooth", [](Project& p, EditorSession& e) { return smoothCommand(p, e); }, 255, true},
        {"Create Controller",
         [](Project& p, EditorSession& e) {
             // Records a step without touching an event; EventChange::Reordered alone is enough to
             // get the arrange row redrawn.
             return recordEditCommand(p, e, 242, EventChange::Reordered);
         },
         242, true},
    };
    for (const Case& c : cases) {
        // A new project and session for each case, so that step counts, row flags and observer
        // calls of one command can't leak into the next.
        test::TestProject fresh;
        EditorSession editor;
        Sequence* s = test::sequenceHolding(
            fresh.project, 0,
            {noteOn(10, 60, 100), controller(20, 7, 100), controller(40, 7, 30), noteOff(90, 60)});
        editor.open(fresh.project, *s);
        // Has to come after the opening, which would clear the marks again and leave the commands
        // that work on marked events nothing to do.
        for (EventWalker walk(s->events); !walk.done(); walk.advance())
            walk.event().marked = 1;
        const std::vector<Event> before = test::eventsOf(*s);
        // Reset after the setup, so that a flag found below comes from the command.
        fresh.project.row(0).redraw = RedrawRequest::None;

        const EditorRedraw redraw = c.run(fresh.project, editor);
        EXPECT_EQ(redraw, EditorRedraw::Events | EditorRedraw::Title | EditorRedraw::InfoStrip)
            << c.what;
        // The opening step and the command's own: each command records exactly one.
        EXPECT_EQ(editor.history().stepCount(), 2u) << c.what;
        EXPECT_EQ(editor.history().undoLabel(), catalogText(c.label)) << c.what;
        EXPECT_EQ(fresh.project.row(0).redraw,
                  c.arrangeRow ? RedrawRequest::Content : RedrawRequest::None)
            << c.what;
        // The flag on the row and the call to the observer go together: a command either does both
        // or neither.
        EXPECT_EQ(fresh.observer.called("redrawFlaggedRows"), c.arrangeRow) << c.what;

        // Undo brings back the list the opening step took, before the marks.
        ASSERT_EQ(undoCommand(fresh.project, editor),
                  EditorRedraw::Events | EditorRedraw::Title | EditorRedraw::InfoStrip);
        // The copy was taken with all marks set, but the opening step holds the events unmarked.
        // So the marks are taken off before the lists are compared.
        std::vector<Event> opening = before;
        for (Event& e : opening)
            e.marked = 0;
        EXPECT_EQ(test::eventsOf(*s), opening) << c.what;
    }
}

// Walks one recorded step back and forth. The label moves from UNDO to REDO and back, and "--"
// stands where there is nothing to go to.
TEST_F(EditorCommands, TheTitleShowsTheLabelsOfUndoAndRedo) {
    open({noteOn(0, 60), noteOff(100, 60)});
    recordEditCommand(song.project, session, 240, EventChange::InPlace);
    EXPECT_EQ(title(), "Editor [ Bass: Riff ]     UNDO: Move Notes, REDO: --");
    undoCommand(song.project, session);
    EXPECT_EQ(title(), "Editor [ Bass: Riff ]     UNDO: --, REDO: Move Notes");
    // The opening step is the floor: it can't be undone, so the second undo returns None.
    EXPECT_EQ(undoCommand(song.project, session), EditorRedraw::None);
    redoCommand(song.project, session);
    EXPECT_EQ(title(), "Editor [ Bass: Riff ]     UNDO: Move Notes, REDO: --");
    // The same at the other end: after the redo the newest step is reached.
    EXPECT_EQ(redoCommand(song.project, session), EditorRedraw::None);
}

TEST_F(EditorCommands, QuantizeOnTheFreeGridOnlySaysItIsUseless) {
    Sequence& s = open({noteOn(10, 60), noteOff(90, 60)});
    markAll(s);
    const std::vector<Event> before = test::eventsOf(s);
    // Grid 0 is the free grid, on which rounding leaves a position as it is. All three modes
    // refuse it, which is why three equal messages are expected below.
    for (QuantizeMode mode : {QuantizeMode::Starts, QuantizeMode::Ends, QuantizeMode::StartsNearer})
        EXPECT_EQ(quantizeCommand(song.project, session, mode, 0), EditorRedraw::None);
    EXPECT_EQ(song.requester.messages(),
              std::vector<std::string>(3, "Quantizing on free grid is useless"));
    EXPECT_EQ(std::string(catalogText(250)), song.requester.messages()[0]);
    // The comparison covers the marks too, so a refused quantize leaves the selection as it was.
    EXPECT_EQ(test::eventsOf(s), before);
    EXPECT_EQ(session.history().stepCount(), 1u);
}

TEST_F(EditorCommands, QuantizeUsesTheSessionsTripletFlag) {
    Sequence& s = open({noteOn(100, 60), noteOff(400, 60)});
    markAll(s);
    session.setTriplet(true);
    // Grid 8 has a point every 256 ticks, which would take the note-on from 100 to 0. With the
    // triplet flag the points lie two thirds as far apart, 256 * 2 / 3 = 170 rounded down, and 100
    // is nearer to 170 than to 0. The note-off stays at 400.
    quantizeCommand(song.project, session, QuantizeMode::Starts, 8);
    EXPECT_EQ(test::positionsOf(s), (std::vector<Tick>{170, 400}));
}

TEST_F(EditorCommands, CancelledReduceChangesNothing) {
    // Both events carry the same value, so a reduce that ran would delete the second as a repeat.
    // Two events left over prove that it didn't run.
    Sequence& s = open({controller(10, 7, 1), controller(20, 7, 1)});
    markAll(s);
    // A grid of 0 counts as cancelled here.
    EXPECT_EQ(reduceCommand(song.project, session, 0), EditorRedraw::None);
    EXPECT_EQ(test::eventsOf(s).size(), 2u);
    EXPECT_EQ(session.history().stepCount(), 1u);
}

// Marks are no edits: the commands below change them or the lanes, and the history still holds
// only the opening step at the end.
TEST_F(EditorCommands, MarkingCommandsRecordNoStep) {
    Sequence& s = open({noteOn(0, 50, 30), controller(5, 7, 1), noteOn(10, 70, 90), noteOff(20, 50),
                        noteOff(30, 70)});
    EXPECT_EQ(markNotesCommand(song.project, session, MarkRule::All),
              EditorRedraw::Marks | EditorRedraw::InfoStrip);
    // Index 3 is the note-off of key 50: marking all notes includes their ends.
    EXPECT_EQ(test::eventsOf(s)[3].marked, 1);
    EXPECT_EQ(nothingMarkedCommand(session), EditorRedraw::Marks | EditorRedraw::InfoStrip);
    EXPECT_EQ(test::eventsOf(s)[3].marked, 0);
    // Lane 0 belongs to controller 7, the only controller in the list, so the event at index 1
    // gets the mark.
    EXPECT_EQ(markLaneCommand(session, 0), EditorRedraw::Marks | EditorRedraw::InfoStrip);
    EXPECT_EQ(test::eventsOf(s)[1].marked, 1);
    EXPECT_EQ(addLaneCommand(session, 10), EditorRedraw::Lanes);
    // Choosing no controller adds no lane, so the count stays at 2: controller 7 and the added 10.
    EXPECT_EQ(addLaneCommand(session, kNoControllerChosen), EditorRedraw::None);
    EXPECT_EQ(session.lanes().count(), 2);
    EXPECT_EQ(session.history().stepCount(), 1u);
    EXPECT_TRUE(song.requester.messages().empty());
}

TEST_F(EditorCommands, RulesComparingWithTheReferenceNeedOne) {
    Sequence& s = open({noteOn(0, 50, 30), noteOn(10, 70, 90), noteOff(20, 50), noteOff(30, 70)});
    // Without a reference the rule has no key to compare with, so the command only shows the
    // message.
    EXPECT_EQ(markNotesCommand(song.project, session, MarkRule::HigherAndSame), EditorRedraw::None);
    EXPECT_EQ(song.requester.messages(),
              (std::vector<std::string>{"A reference note must be marked"}));
    EXPECT_EQ(std::string(catalogText(247)), song.requester.messages()[0]);

    session.reference().set(s, s.events->slots[1]);  // key 70
    markNotesCommand(song.project, session, MarkRule::HigherAndSame);
    std::vector<int> marks;
    for (const Event& e : test::eventsOf(s))
        marks.push_back(e.marked);
    // Key 70 is the reference's own key and the rule includes it: its note-on at index 1 and
    // note-off at index 3 are marked, key 50 is below and stays unmarked.
    EXPECT_EQ(marks, (std::vector<int>{0, 1, 0, 1}));
    // The reference's mark is seen afterwards.
    EXPECT_EQ(session.reference().value(s)->marked, 1);
}

TEST_F(EditorCommands, UndoMakesAliasesShowTheRestoredEvents) {
    Sequence& s = open({controller(0, 7, 1)});
    Sequence* alias = test::addAlias(song.project, 2, s, 8192);
    markAll(s);
    deleteCommand(song.project, session, DeleteTrigger::Key);
    // The alias shows the original's events, so deleting them in the original empties it as well.
    EXPECT_TRUE(test::eventsOf(*alias).empty());
    undoCommand(song.project, session);
    // Compares the pointers: after the undo the alias must refer to the very list the original has
    // now, or it would go on showing another one.
    EXPECT_EQ(alias->events, s.events);
    EXPECT_EQ(test::eventsOf(*alias), (std::vector<Event>{controller(0, 7, 1)}));
    // The alias lies in track 2, so that row needs a redraw although the edit was made in track 0.
    EXPECT_EQ(song.project.row(2).redraw, RedrawRequest::Content);
}

// No test sequence is opened here, so the session is as it was constructed.
TEST_F(EditorCommands, WithoutASequenceCommandsDoNothing) {
    EXPECT_EQ(deleteCommand(song.project, session, DeleteTrigger::Menu), EditorRedraw::None);
    // Grid 0 would normally bring up the free grid message. None appears, so the missing sequence
    // takes precedence.
    EXPECT_EQ(quantizeCommand(song.project, session, QuantizeMode::Starts, 0), EditorRedraw::None);
    EXPECT_EQ(smoothCommand(song.project, session), EditorRedraw::None);
    EXPECT_EQ(undoCommand(song.project, session), EditorRedraw::None);
    EXPECT_EQ(markNotesCommand(song.project, session, MarkRule::All), EditorRedraw::None);
    EXPECT_EQ(addLaneCommand(session, 7), EditorRedraw::None);
    EXPECT_TRUE(song.requester.messages().empty());
}

}  // namespace
}  // namespace trelvo
