#include <gtest/gtest.h>

#include <QPushButton>

#include "editing/EditorCommands.h"
#include "midi/MidiNode.h"
#include "platform/clock/FakeClock.h"
#include "platform/virtual/InProcessRouter.h"
#include "editor/EditorFixture.h"

namespace trelvo::gui::test {
namespace {

using Sent = trelvo::test::RecordingMidiOutput::Sent;
using Events = std::vector<Event>;

Event marked(Event e) {
    e.marked = 1;
    return e;
}

class EditorGesturesTest : public ::testing::Test, protected EditorFixture {
protected:
    std::string undoLabel() const { return std::string(session.history().undoLabel()); }
    void undo() { view.redraw(undoCommand(project, session)); }
    void redo() { view.redraw(redoCommand(project, session)); }
};

// Alt on empty space: a note of the length buttons' length on the snapped
// tick, marked, sounding while held; undo and redo bring the list back.
TEST_F(EditorGesturesTest, AltCreatesANoteThatUndoesAndRedoes) {
    const Events before = events();
    // x of 1024 + 1000 snaps down to the sixteenth at 960 (relative).
    drag({x(1024 + 1000), kD3}, {x(1024 + 1000), kD3}, Qt::AltModifier);
    const Events created{noteOn(0, 60, 90), noteOff(256, 60), noteOn(512, 64, 70), noteOff(768, 64),
                         marked(noteOn(960, 62, 100, 2)), marked(Event{960 + 248, 0x82, 62, 100, 0})};
    EXPECT_EQ(events(), created);
    EXPECT_EQ(undoLabel(), "Create Note");
    EXPECT_EQ(song.midi.sent(), (std::vector<Sent>{{1, {0x92, 62, 100}}, {1, {0x82, 62, 0}}}));
    ASSERT_TRUE(session.reference().value(*sequence).has_value());
    EXPECT_EQ(session.reference().value(*sequence)->data1, 62);
    undo();
    EXPECT_EQ(events(), before);
    redo();
    EXPECT_EQ(events(), created);
}

// A 1/32 note is 24 ticks; dragging its end left stops 16 ticks after its start.
TEST_F(EditorGesturesTest, ANewShortNoteKeepsSixteenTicks) {
    project.editorView.lengthIndex = 5;
    project.editorView.gridExponent = 0;  // free: the tick under the pointer
    const int start = x(1024 + 2048);
    press({start, kD3}, Qt::AltModifier);
    moveTo({start - 40, kD3});
    release({start - 40, kD3}, Qt::AltModifier);
    const Events e = events();
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[4].position, 2048);
    EXPECT_EQ(e[5].position, 2048 + 16);
    EXPECT_EQ(view.lengthButton(5)->isChecked(), true);
}

TEST_F(EditorGesturesTest, DraggedLengthsSetTheLengthButtons) {
    const int start = x(1024 + 2048);
    press({start, kD3}, Qt::AltModifier);  // 248 ticks: 1/4
    moveTo({start + 64, kD3});             // 248 + 512 = 760: 1/2
    EXPECT_TRUE(view.lengthButton(1)->isChecked());
    moveTo({start + 128, kD3});            // 1272: 1/1
    EXPECT_TRUE(view.lengthButton(0)->isChecked());
    release({start + 128, kD3}, Qt::AltModifier);
    EXPECT_EQ(events()[5].position - events()[4].position, 248 + 1024);
}

// Moves go by whole grid steps of the snapped absolute tick (thirds of two
// steps with triplets: the press at 1088 snaps to 1066, 1168 to 1152); the
// key follows the pointer and sounds anew.
TEST_F(EditorGesturesTest, MovingAcrossTheGridWithAndWithoutTriplets) {
    struct Case {
        bool triplet;
        int dx;
        Tick moved;
    } cases[] = {{false, 10, 64}, {false, 7, 0}, {false, 17, 128}, {true, 10, 86}, {true, 22, 170}};
    for (const Case& c : cases) {
        EditorFixture f;
        f.session.setTriplet(c.triplet);
        const int at = x(1024 + 64);  // inside the first two thirds of C 3
        f.drag({at, kC3}, {at + c.dx, kC3});
        const Events e = f.events();
        EXPECT_EQ(e[0], marked(noteOn(c.moved, 60, 90))) << c.dx << (c.triplet ? " triplet" : "");
        EXPECT_EQ(e[1].position, 256 + c.moved);
        EXPECT_EQ(std::string(f.session.history().undoLabel()), c.moved != 0 ? "Move Notes" : "--");
    }
    // Up a key: the note moves to C# and the preview follows.
    EditorFixture f;
    f.drag({x(1024 + 64), kC3}, {x(1024 + 64), kCSharp3});
    EXPECT_EQ(f.events()[0].data1, 61);
    EXPECT_EQ(f.song.midi.sent(), (std::vector<Sent>{{1, {0x92, 60, 90}}, {1, {0x82, 60, 0}},
                                                     {1, {0x92, 61, 90}}, {1, {0x82, 61, 0}}}));
    f.view.redraw(undoCommand(f.project, f.session));
    EXPECT_EQ(f.events()[0], noteOn(0, 60, 90));
}

// In the last third of a note the drag moves its end, by unsnapped ticks,
// never shorter than 8 ticks.
TEST_F(EditorGesturesTest, ResizingInTheLastThird) {
    const int end = x(1024 + 240);
    drag({end, kC3}, {end + 3, kC3});
    EXPECT_EQ(events()[1].position, 256 + 24);
    EXPECT_EQ(undoLabel(), "Move Notes");
    project.editorView.zoom = 32;  // 2 ticks a pixel
    view.redraw(EditorRedraw::Events);
    drag({72 + 138, kC3}, {73, kC3});  // from 276 to 2: 6 ticks long, so it stays
    EXPECT_EQ(events()[1].position, 280);
    drag({72 + 138, kC3}, {74, kC3});  // to 4: 8 ticks long
    EXPECT_EQ(events()[1].position, 8);
}

// Alt on a note duplicates the marked notes and moves the copies' originals;
// without a move the copies lie on top and the step is still recorded.
TEST_F(EditorGesturesTest, AltOnANoteDuplicates) {
    drag({x(1024 + 64), kC3}, {x(1024 + 64), kC3}, Qt::AltModifier);
    Events e = events();
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(undoLabel(), "Move Notes");
    int atZero = 0;
    for (const Event& ev : e) atZero += ev.isNoteOn() && ev.position == 0 && ev.data1 == 60 ? 1 : 0;
    EXPECT_EQ(atZero, 2);
    undo();
    EXPECT_EQ(events().size(), 4u);
    // Even in the last third Alt moves.
    drag({x(1024 + 240), kC3}, {x(1024 + 240) + 16, kC3}, Qt::AltModifier);
    e = events();
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e.front().position, 0);
    EXPECT_TRUE(std::any_of(e.begin(), e.end(), [](const Event& ev) { return ev.isNoteOn() && ev.position == 128; }));
}

// Control on a note: every pixel up adds one to the velocity of the marked
// notes, re-sounding the note; "Edit Dynamics".
TEST_F(EditorGesturesTest, ControlDragsTheVelocity) {
    press({x(1024 + 64), kC3}, Qt::ControlModifier);
    EXPECT_EQ(view.gestures().drag(), EditorGestures::Drag::Velocity);
    moveTo({x(1024 + 64), kC3 - 10});
    release({x(1024 + 64), kC3 - 10}, Qt::ControlModifier);
    EXPECT_EQ(events()[0].data2, 100);
    EXPECT_EQ(events()[2].data2, 70);  // unmarked
    EXPECT_EQ(undoLabel(), "Edit Dynamics");
    const auto sent = song.midi.sent();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[sent.size() - 2], (Sent{1, {0x92, 60, 100}}));
    EXPECT_EQ(sent.back(), (Sent{1, {0x82, 60, 0}}));
}

// Escape ends a drag and puts the notes back: no step, nothing sounding.
TEST_F(EditorGesturesTest, EscapePutsADragBack) {
    const Events before = events();
    press({x(1024 + 64), kC3});
    moveTo({x(1024 + 64) + 40, kE3});
    EXPECT_NE(events()[0].position, 0);
    QTest::keyClick(&view, Qt::Key_Escape);
    Events back = before;
    back[0].marked = back[1].marked = 1;  // the press marked the note
    EXPECT_EQ(events(), back);
    EXPECT_EQ(undoLabel(), "--");
    EXPECT_EQ(view.preview().soundingKey(), -1);
    release({x(1024 + 64) + 40, kE3});
    EXPECT_EQ(events(), back);
    // An Alt-duplicate goes back too.
    press({x(1024 + 64), kC3}, Qt::AltModifier);
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_EQ(events().size(), 4u);
}

// The rubber band toggles the notes inside it; a click without a move none.
TEST_F(EditorGesturesTest, RubberBandTogglesMarks) {
    drag({x(1024 + 400), kE3 + 30}, {x(1024 + 400), kE3 + 30});
    const Events clicked = events();
    EXPECT_TRUE(std::none_of(clicked.begin(), clicked.end(), [](const Event& e) { return e.marked != 0; }));
    drag({x(1024 + 400), 520}, {x(1024 + 800), 480});
    const Events e = events();
    EXPECT_EQ(e[0].marked, 0);
    EXPECT_EQ(e[2].marked, 1);
    EXPECT_EQ(e[3].marked, 1);
    EXPECT_EQ(undoLabel(), "--");  // marking is no step
}

// The keyboard sounds the key under the pointer and glides; with Shift its
// notes are marked.
TEST_F(EditorGesturesTest, KeyboardPreviewGlidesAndMarks) {
    press({20, kC3}, Qt::ShiftModifier);
    moveTo({20, kE3});
    release({20, kE3}, Qt::ShiftModifier);
    EXPECT_EQ(song.midi.sent(), (std::vector<Sent>{{1, {0x92, 60, 100}}, {1, {0x82, 60, 0}},
                                                   {1, {0x92, 64, 100}}, {1, {0x82, 64, 0}}}));
    EXPECT_EQ(events()[0].marked, 1);
    EXPECT_EQ(events()[2].marked, 1);
}

// No note keeps sounding when the press cannot end normally.
TEST_F(EditorGesturesTest, NoNoteHangsWhenThePressIsCutShort) {
    press({x(1024 + 64), kC3});
    view.switchFace();
    view.switchFace();
    press({20, kC3});
    view.stopSounding();  // the window closes or loses the focus, the player starts
    const auto sent = song.midi.sent();
    int on = 0, off = 0;
    for (const Sent& s : sent) ((s.bytes[0] & 0xF0) == 0x90 ? on : off) += 1;
    EXPECT_EQ(on, 2);
    EXPECT_EQ(off, 2);
    EXPECT_EQ(view.preview().soundingKey(), -1);
}

// The same pairs through the program's MIDI node and the in-process router,
// as another program on the port's cluster receives them.
TEST_F(EditorGesturesTest, PreviewPairsReachTheRoutersCluster) {
    FakeClock clock;
    InProcessRouter router(clock);
    MidiNode node(&router, project.songPosition, 4096);
    project.setMidiOutput(node);
    std::vector<std::vector<std::uint8_t>> received;
    router.addReceiver("synth", [&](ClockTime, std::span<const std::uint8_t> bytes) {
        received.emplace_back(bytes.begin(), bytes.end());
    });
    ASSERT_TRUE(node.openOutputLink(1, "synth"));
    press({x(1024 + 64), kC3});
    moveTo({x(1024 + 64), kCSharp3});
    release({x(1024 + 64), kCSharp3});
    press({20, kE3});
    release({20, kE3});
    EXPECT_EQ(received, (std::vector<std::vector<std::uint8_t>>{{0x92, 60, 90}, {0x82, 60, 0}, {0x92, 61, 90},
                                                                 {0x82, 61, 0}, {0x92, 64, 100}, {0x82, 64, 0}}));
    project.setMidiOutput(song.midi);
}

TEST_F(EditorGesturesTest, RulerPressesMoveTheSongPositionToTheGrid) {
    std::vector<Tick> set;
    QObject::connect(&view, &EditorView::songPositionSet, [&](Tick t) { set.push_back(t); });
    press({x(1024 + 100), 30});
    EXPECT_EQ(set, std::vector<Tick>{1024 + 64});
}

TEST_F(EditorGesturesTest, HoverMovesThePointerKeyAndTheEditPosition) {
    moveTo({x(1024 + 300), kE3});
    EXPECT_EQ(view.gestures().pointerKey(), 64);
    EXPECT_EQ(project.editPosition, 1024 + 256);
}

// The controller face: a plain drag reshapes the step under the pointer,
// Alt draws a staircase of new events on the grid; each undoes.
TEST_F(EditorGesturesTest, ControllersAreReshapedAndDrawn) {
    project.trackCount = 2;
    project.track(1).channel = 2;
    Sequence* lanes = trelvo::test::addSequence(project, 1, 1024, 1024 + 4096, {trelvo::test::controller(0, 7, 100)});
    session.open(project, *lanes);
    project.editorView.editorMode = 1;
    project.editorView.laneHeight = 60;
    project.editorView.firstLane = 0;
    view.redraw(EditorRedraw::Lanes);
    ASSERT_EQ(session.lanes().count(), 1);
    // Lane 0 spans y 43..103: y 73 is value 127 - 30 * 127 / 60 = 64.
    drag({x(1024 + 512), 73}, {x(1024 + 512), 73});
    EXPECT_EQ(trelvo::test::eventsOf(*lanes)[0].data2, 64);
    EXPECT_EQ(undoLabel(), "Move Controller");
    press({x(1024 + 1024), 44}, Qt::AltModifier);  // value 125
    moveTo({x(1024 + 1024 + 64), 44});
    moveTo({x(1024 + 1024 + 128), 103});  // value 0
    release({x(1024 + 1024 + 128), 103}, Qt::AltModifier);
    const Events e = trelvo::test::eventsOf(*lanes);
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[1], (Event{1024, 0xB2, 7, 125, 0}));
    EXPECT_EQ(e[2], (Event{1088, 0xB2, 7, 125, 0}));
    EXPECT_EQ(e[3], (Event{1152, 0xB2, 7, 0, 0}));
    EXPECT_EQ(undoLabel(), "Create Controller");
    undo();
    EXPECT_EQ(trelvo::test::eventsOf(*lanes).size(), 1u);
    undo();
    EXPECT_EQ(trelvo::test::eventsOf(*lanes)[0].data2, 100);
    // A press on the label marks the lane's events.
    press({20, 60});
    EXPECT_EQ(trelvo::test::eventsOf(*lanes)[0].marked, 1);
}

}  // namespace
}  // namespace trelvo::gui::test
