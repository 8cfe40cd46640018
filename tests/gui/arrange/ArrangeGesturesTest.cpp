/*
 * Drives the arrange window's mouse gestures with made-up presses, moves and releases, and checks
 * what they leave behind in a project of four tracks. The drag helpers compute the layout afresh
 * for each step, so a scroll or a new column width caused by one step counts in the next. Results
 * are read from the project itself, from the fake host that records calls, and from the test
 * project's observer. Tests with a table of cases call reset() for each case; it renews the
 * project's content, while the host and the gestures object live on through the whole test.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "gui/arrange/ArrangeGestures.h"
#include "gui/widgets/ScriptedAsk.h"
#include "mixer/Automation.h"
#include "model/Markers.h"
#include "project/ProjectReset.h"
#include "support/SongBuilder.h"
#include "support/TestProject.h"

namespace trelvo::gui {
namespace {

using test::addMarked;
using test::addSequence;
using test::sequencesOf;
using test::Span;
using test::spansOf;
using Spans = std::vector<Span>;

// Stands in for the window around the gestures. It only records what it is told, so a song
// position set by a gesture shows up in the list here and not in the project, and pop-up questions
// are answered from a script.
class FakeHost final : public ArrangeHost {
public:
    void setSongPosition(Tick position) override { positions.push_back(position); }
    void loopChanged() override { ++loopChanges; }
    void openEditor(Sequence& sequence) override { opened = &sequence; }
    PopupAsker& popups() override { return ask; }
    QPoint popupPoint() const override { return {}; }

    std::vector<Tick> positions;
    int loopChanges = 0;
    Sequence* opened = nullptr;
    test::ScriptedAsk ask;
};

constexpr Modifiers kPlain{};
constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kAlt{.alt = true};
constexpr Modifiers kAltShift{.shift = true, .alt = true};

// 1280 x 800, header column 160, 8 pixels a beat, rows of 32 from y 76.
class ArrangeGesturesTest : public ::testing::Test {
protected:
    ArrangeGesturesTest() { reset(); }

    // Sequences and markers are replaced here, so pointers taken before a reset must not be used
    // after it. The gestures object stays valid because it refers to the project, which is emptied
    // and not replaced.
    void reset() {
        clearProject(project);
        newProject(project);
        project.trackCount = 4;
    }

    // Beat 0 starts at 162, two pixels right of the header column. Beat 4, for instance, starts at
    // 162 + 32 = 194.
    static int beatX(int beat) { return 162 + 8 * beat; }
    // The middle of a row, well away from both borders: row 1 gives 76 + 32 + 16 = 124.
    static int rowY(int track) { return 76 + 32 * track + 16; }
    ArrangeLayout layout() const { return ArrangeLayout(project.view, {1280, 800}); }

    // The move to the halfway point makes this a real drag with a step in between, as a mouse
    // would produce it.
    void drag(QPoint from, QPoint to, Modifiers modifiers = {}) {
        gestures.press(layout(), from, modifiers, false);
        gestures.move(layout(), (from + to) / 2);
        gestures.release(layout(), to);
    }
    // One pixel is added so that the pointer lies inside the beat and not on the line between two
    // beats.
    void dragBeats(int track, int beat, int toTrack, int toBeat, Modifiers modifiers = {}) {
        drag({beatX(beat) + 1, rowY(track)}, {beatX(toBeat) + 1, rowY(toTrack)}, modifiers);
    }

    // The order of these members matters: the project reference needs the song, and the gestures
    // need both the project and the host.
    test::TestProject song;
    Project& project = song.project;
    FakeHost host;
    ArrangeGestures gestures{project, host};
};

// A beat is zoom / 4 pixels wide, so 5 pixels at zoom 20. From there up, a press in the first beat
// drags the start alone; at 19 the same press moves both ends by two beats, to 1536 and 3584.
TEST_F(ArrangeGesturesTest, TheFirstBeatGrabsTheStartOnlyFromZoom20) {
    struct Case {
        int zoom;
        Span after;
    } cases[] = {
        {20, {2048 - 512, 4096}},         // start dragged two beats left
        {19, {2048 - 512, 4096 - 512}},   // the whole sequence moved
        {64, {2048 - 512, 4096}},
    };
    for (const Case& c : cases) {
        reset();
        Sequence* s = addSequence(project, 1, 2048, 4096);
        project.view.arrangeZoom = static_cast<std::uint16_t>(c.zoom);
        // Press and release share one layout, made after the zoom was set, so both points are
        // converted at the same scale.
        const ArrangeLayout l = layout();
        const int y = rowY(1);
        gestures.press(l, {l.tickToX(2048) + 1, y}, kPlain, false);
        gestures.release(l, {l.tickToX(2048 - 512) + 1, y});
        EXPECT_EQ((Span{s->start, s->end}), c.after) << c.zoom;
    }
}

TEST_F(ArrangeGesturesTest, TheLastBeatGrabsTheEnd) {
    Sequence* s = addSequence(project, 0, 0, 2048);
    // The sequence covers beats 0 to 7. Pulling its last beat to beat 10 makes the end 11 * 256 =
    // 2816, so the beat under the pointer is included.
    dragBeats(0, 7, 0, 10);
    EXPECT_EQ((Span{s->start, s->end}), (Span{0, 2048 + 768}));
}

// All marked sequences move by one common offset. The one on track 3 has no row below it, so the
// two rows down are refused for all of them, while the 512 ticks to the right still apply.
TEST_F(ArrangeGesturesTest, DraggingDownPastTheLastTrackMovesNoSequenceBeyondIt) {
    addMarked(project, 1, 1024, 2048);
    addMarked(project, 3, 0, 1024);
    Sequence* grabbed = addMarked(project, 2, 4096, 5120);
    // Beat 17 is neither the first nor the last beat of the sequence at 16 to 19; a press on those
    // would change its length.
    dragBeats(2, 17, 4, 19);  // two rows down, two beats right: the last track allows no row
    EXPECT_EQ(spansOf(project, 0), Spans{});
    EXPECT_EQ(spansOf(project, 1), (Spans{{1536, 2560}}));
    EXPECT_EQ(spansOf(project, 2), (Spans{{4608, 5632}}));
    EXPECT_EQ(spansOf(project, 3), (Spans{{512, 1536}}));
    EXPECT_EQ(grabbed->track, 2);
    // The grabbed sequence now covers beats 18 to 21, so beat 19 is again an inner one.
    dragBeats(2, 19, 1, 19);  // one row up is allowed for all
    EXPECT_EQ(spansOf(project, 0), (Spans{{1536, 2560}}));
    EXPECT_EQ(spansOf(project, 3), Spans{});
}

TEST_F(ArrangeGesturesTest, NoSequenceStartsBeforeZeroAndTheDragComesBackExactly) {
    Sequence* s = addMarked(project, 0, 1024, 2048);
    gestures.press(layout(), {beatX(5) + 1, rowY(0)}, kPlain, false);
    // Five beats left would be tick -256, so the move is cut to four and the start rests at 0.
    gestures.move(layout(), {beatX(0) + 1, rowY(0)});  // wants 5 beats left, gets 4
    EXPECT_EQ(s->start, 0);
    // The offset counts from the press at beat 5 and not from the place where the drag was held
    // back. One beat to the right gives 1024 + 256 = 1280; counting from the held place would give
    // 1536.
    gestures.release(layout(), {beatX(6) + 1, rowY(0)});  // one beat right of the press
    EXPECT_EQ((Span{s->start, s->end}), (Span{1280, 2304}));
}

TEST_F(ArrangeGesturesTest, AltDragsANewAliasAndAltShiftARealCopy) {
    struct Case {
        Modifiers modifiers;
        bool alias;
    } cases[] = {{kAlt, true}, {kAltShift, false}};
    for (const Case& c : cases) {
        reset();
        Sequence* original = addSequence(project, 0, 0, 1024);
        original->name.assign("Verse");
        // From beat 1 to beat 9 is eight beats, so the copy starts at 2048 on track 1 and the
        // original stays where it was.
        dragBeats(0, 1, 1, 9, c.modifiers);
        ASSERT_EQ(spansOf(project, 0), (Spans{{0, 1024}}));
        ASSERT_EQ(spansOf(project, 1), (Spans{{2048, 3072}}));
        Sequence* moved = sequencesOf(project, 1)[0];
        EXPECT_EQ(moved->isAlias(), c.alias);
        // The name is read through source(), which serves the alias and the real copy alike.
        EXPECT_EQ(moved->source().name.view(), "Verse");
        EXPECT_EQ(moved->marked, 1);
        EXPECT_EQ(original->marked, 0);
        EXPECT_EQ(project.activeSequence, moved);
        // The original counts its aliases, and a real copy must leave that count at 0.
        EXPECT_EQ(original->aliasCount, c.alias ? 1 : 0);
    }
}

TEST_F(ArrangeGesturesTest, MarkingRulesOfAPressOnASequence) {
    Sequence* a = addMarked(project, 0, 0, 1024);
    Sequence* b = addSequence(project, 1, 0, 1024);
    gestures.press(layout(), {beatX(1), rowY(1)}, kPlain, false);  // unmarked: only it
    gestures.release(layout(), {beatX(1), rowY(1)});
    EXPECT_EQ(a->marked, 0);
    EXPECT_EQ(b->marked, 1);
    EXPECT_EQ(project.activeSequence, b);
    EXPECT_TRUE(project.selection.somethingMarked);
    // Cleared so that the request found below can only come from the Shift presses that follow.
    project.row(0).redraw = RedrawRequest::None;
    gestures.press(layout(), {beatX(1), rowY(0)}, kShift, false);  // Shift toggles
    gestures.release(layout(), {beatX(1), rowY(0)});
    EXPECT_EQ(a->marked, 1);
    EXPECT_EQ(b->marked, 1);
    gestures.press(layout(), {beatX(1), rowY(0)}, kShift, false);
    gestures.release(layout(), {beatX(1), rowY(0)});
    EXPECT_EQ(a->marked, 0);
    EXPECT_EQ(project.row(0).redraw, RedrawRequest::Marks);

    // Unmarking a sequence with Shift still makes it the active one, which the next press relies
    // on.
    EXPECT_EQ(project.activeSequence, a);
    // The last argument is true for a double press. Sequence a is active here, so this one only
    // activates b; the same press repeated below finds b active and opens the editor.
    gestures.press(layout(), {beatX(1), rowY(1)}, kPlain, true);  // not the active one: no editor
    gestures.release(layout(), {beatX(1), rowY(1)});
    EXPECT_EQ(host.opened, nullptr);
    gestures.press(layout(), {beatX(1), rowY(1)}, kPlain, true);
    EXPECT_EQ(host.opened, b);
}

TEST_F(ArrangeGesturesTest, RubberBandTogglesWhatItSpansAndAltCreates) {
    Sequence* a = addMarked(project, 0, 0, 1024);
    Sequence* b = addSequence(project, 2, 2048, 3072);
    Sequence* c = addSequence(project, 3, 2048, 3072);
    // The drag runs right to left, so the band must accept its corners in either order. Sequence c
    // starts at the same beat as b but lies one track below the band.
    dragBeats(0, 20, 2, 8);  // empty place: unmarks all, then toggles tracks 0..2, beats 8..20
    EXPECT_EQ(a->marked, 0);
    EXPECT_EQ(b->marked, 1);
    EXPECT_EQ(c->marked, 0);

    gestures.press(layout(), {beatX(30) + 3, rowY(3)}, kAlt, false);
    gestures.release(layout(), {beatX(30) + 3, rowY(3)});
    // The new sequence is four beats long, 7680 to 8704, starting at the beat under the pointer
    // and not at its exact pixel.
    ASSERT_EQ(spansOf(project, 3), (Spans{{2048, 3072}, {30 * 256, 34 * 256}}));
    EXPECT_EQ(sequencesOf(project, 3)[1]->marked, 1);
    EXPECT_EQ(b->marked, 0);
    EXPECT_EQ(project.activeSequence, sequencesOf(project, 3)[1]);
    EXPECT_EQ(project.editPosition, 30 * 256);
}

TEST_F(ArrangeGesturesTest, WhilePlayingOnlyMarkingWorks) {
    Sequence* s = addSequence(project, 0, 0, 1024);
    project.playState = PlayState::Playing;
    // The press still marks the sequence, but the drag that follows must leave it on its track.
    dragBeats(0, 1, 1, 9);
    EXPECT_EQ(s->marked, 1);
    EXPECT_EQ(spansOf(project, 0), (Spans{{0, 1024}}));
    dragBeats(0, 1, 1, 9, kAlt);
    EXPECT_EQ(spansOf(project, 1), Spans{});
    // Alt on an empty place creates a sequence when stopped; during playback it must do nothing.
    gestures.press(layout(), {beatX(20), rowY(2)}, kAlt, false);
    gestures.release(layout(), {beatX(20), rowY(2)});
    EXPECT_EQ(spansOf(project, 2), Spans{});
    project.playState = PlayState::Stopped;
}

TEST_F(ArrangeGesturesTest, EdgeScrollingMovesTheViewAndTheDrag) {
    Sequence* s = addMarked(project, 0, 0, 1024);
    gestures.press(layout(), {beatX(1) + 1, rowY(0)}, kPlain, false);
    // At 8 pixels a beat, 16 pixels past the edge scroll the view by two beats, 512 ticks.
    gestures.move(layout(), {1261 + 16, rowY(0)});  // 16 pixels past the right edge: 2 beats
    EXPECT_TRUE(gestures.takeScrolled());
    EXPECT_EQ(project.view.arrangeLeftTick, 2 * 256);
    gestures.release(layout(), {1261 + 16, rowY(0)});
    // The pointer counts as being at the edge pixel 1261, read with the scrolled view. One beat is
    // taken off because the sequence was grabbed in its second beat.
    EXPECT_EQ(s->start, layout().xToTick(1261) - 256);
}

// The loop covers beats 16 to 31, and the pressed beat decides the action: 16 drags the start, 31
// the end, a beat between them the whole loop, and a beat outside spans a new one. At least one
// beat remains, so the start stops at 31 * 256 and the end at 17 * 256.
TEST_F(ArrangeGesturesTest, BarRulerEditsTheLoopAndThePosition) {
    struct Case {
        const char* what;
        int pressBeat, releaseBeat;
        Tick start, end;
    } cases[] = {
        {"leftwards changes nothing", 8, 4, 4096, 8192},
        {"rightwards spans a new loop", 40, 44, 40 * 256, 44 * 256},
        {"start", 16, 10, 10 * 256, 8192},
        {"start stays before the end", 16, 40, 31 * 256, 8192},
        {"end is the pointer + 1 beat", 31, 35, 4096, 36 * 256},
        {"end stays after the start", 31, 2, 4096, 17 * 256},
        {"inside moves it", 20, 22, 4096 + 512, 8192 + 512},
        {"moved no further than 0", 20, 0, 0, 4096},
    };
    for (const Case& c : cases) {
        reset();
        project.loop.start = 4096;
        project.loop.end = 8192;
        // reset() does not touch the host, so positions from the case before would otherwise still
        // be listed.
        host.positions.clear();
        drag({beatX(c.pressBeat) + 2, 65}, {beatX(c.releaseBeat) + 2, 65});
        EXPECT_EQ(project.loop.start.load(), c.start) << c.what;
        EXPECT_EQ(project.loop.end.load(), c.end) << c.what;
        // The press alone sets the song position, once and to its own beat, whatever the drag then
        // does to the loop.
        EXPECT_EQ(host.positions, (std::vector<Tick>{c.pressBeat * 256})) << c.what;
    }
    EXPECT_GT(host.loopChanges, 0);
    EXPECT_TRUE(song.observer.called("updateTransportSwitches"));
}

// Beat 20 lies below the minimum and gives 40, while beat 90 is taken as it is. With Alt held the
// press sets no song position.
TEST_F(ArrangeGesturesTest, AltOnTheBarRulerSetsTheSongLengthAtLeast40) {
    gestures.press(layout(), {beatX(20) + 1, 65}, kAlt, false);
    EXPECT_EQ(project.songLength, 40);
    gestures.press(layout(), {beatX(90) + 1, 65}, kAlt, false);
    EXPECT_EQ(project.songLength, 90);
    EXPECT_TRUE(host.positions.empty());
}

TEST_F(ArrangeGesturesTest, HeadersMuteSoloActivateDuplicateAndMove) {
    gestures.press(layout(), {35, rowY(1)}, kPlain, false);
    EXPECT_EQ(project.track(1).mute.load(), 1);
    // Shift on the mute button of track 2 leaves that track sounding and track 1 silent, where a
    // plain press would have muted track 2.
    gestures.press(layout(), {35, rowY(2)}, kShift, false);
    EXPECT_EQ(project.track(1).mute.load(), 1);
    EXPECT_EQ(project.track(2).mute.load(), 0);
    // Alt on a single button clears the mute of all tracks, not just its own.
    gestures.press(layout(), {35, rowY(0)}, kAlt, false);
    for (int t = 0; t < 4; ++t) EXPECT_EQ(project.track(t).mute.load(), 0);

    project.track(3).name.assign("Drums");
    addSequence(project, 3, 0, 1024);
    gestures.press(layout(), {100, rowY(3)}, kShift, false);
    EXPECT_EQ(sequencesOf(project, 3)[0]->marked, 1);
    // The copy goes directly below its source, at index 4, and takes the name along.
    gestures.press(layout(), {100, rowY(3)}, kAlt, false);
    EXPECT_EQ(project.trackCount, 5);
    EXPECT_EQ(project.track(4).name.view(), "Drums");

    project.track(2).program = 5;  // a plain press makes the track active and sends its program
    gestures.press(layout(), {100, rowY(2)}, kPlain, false);
    gestures.release(layout(), {100, rowY(2)});
    EXPECT_EQ(project.activeTrack.load(), 2);
    EXPECT_TRUE(song.observer.called("sendTrackProgram 2"));

    // The press makes track 3 active, and the active index then follows the track to its new place
    // at the top.
    drag({100, rowY(3)}, {100, rowY(0)});  // the track moves to the top and stays active
    EXPECT_EQ(project.track(0).name.view(), "Drums");
    EXPECT_EQ(spansOf(project, 0), (Spans{{0, 1024}}));
    EXPECT_EQ(project.activeTrack.load(), 0);

    // There are five tracks by now, so row 9 is empty ground, where Alt adds a track instead of
    // copying one.
    gestures.press(layout(), {100, rowY(9)}, kAlt, false);  // below the last track
    EXPECT_EQ(project.trackCount, 6);
}

TEST_F(ArrangeGesturesTest, ColumnDividerIsClamped) {
    drag({160, 200}, {400, 200});
    EXPECT_EQ(project.view.nameColumnWidth, 350);
    // This drag has to start at 350, because the divider now stands at the limit it was held to
    // and not at 400.
    drag({350, 200}, {10, 200});
    EXPECT_EQ(project.view.nameColumnWidth, 60);
}

TEST_F(ArrangeGesturesTest, MarkerLanesDragCreateAndDelete) {
    Marker* tempo = addMarker(project, MarkerType::Tempo, 4096, 100, 0);
    // The lane is chosen by height: 20 is in the tempo lane, and further down 33 and 8 reach the
    // signature and text lanes.
    drag({beatX(16), 20}, {beatX(20), 20});
    EXPECT_EQ(tempo->position, 20u * 256);

    project.editPosition = 32 * 256;  // Alt on an empty place: a marker there, value asked
    host.ask.numbers.push_back(150);
    // The click is at beat 40 but the marker appears at beat 32, the edit position; the pointer's
    // x plays no part in it.
    gestures.press(layout(), {beatX(40), 20}, kAlt, false);
    Marker* created = markerAtPosition(project, 32 * 256);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->value, 150);
    gestures.press(layout(), {beatX(40), 33}, kAlt, false);  // cancelled: the default stays
    // Both questions show the default and the allowed range. Only one number was scripted, so the
    // second question counts as cancelled.
    EXPECT_EQ(host.ask.asked, (std::vector<std::string>{"number 100 40..240", "number 4 2..18"}));
    host.ask.texts.push_back(QStringLiteral("Chorus"));
    gestures.press(layout(), {beatX(40), 8}, kAlt, false);
    ASSERT_NE(markerInForce(project, MarkerType::Text, 32 * 256), nullptr);
    EXPECT_EQ(markerInForce(project, MarkerType::Text, 32 * 256)->text.view(), "Chorus");

    const std::size_t before = project.markers.size();
    // This removes the marker that tempo points to, so that pointer must not be used from here on.
    drag({beatX(20), 20}, {beatX(20), 1});  // dropped on the top edge
    EXPECT_EQ(project.markers.size(), before - 1);
    const std::size_t atStart = project.markers.size();
    drag({beatX(0), 20}, {beatX(0), 1});  // the marker at 0 stays
    EXPECT_EQ(project.markers.size(), atStart);
}

TEST_F(ArrangeGesturesTest, ShiftDragMovesTheLaterMarkersAlong) {
    Marker* a = addMarker(project, MarkerType::Tempo, 4096, 100, 0);
    Marker* b = addMarker(project, MarkerType::Text, 8192, 0, 0);
    // Shift carries the text marker along by the same two beats, from 32 to 34, although it lies
    // in another lane.
    drag({beatX(16), 20}, {beatX(18), 20}, kShift);
    EXPECT_EQ(a->position, 18u * 256);
    EXPECT_EQ(b->position, 34u * 256);
}

TEST_F(ArrangeGesturesTest, AutomationPointsInsertDragAndDelete) {
    project.track(1).automationLane = 1;  // volume on port 0, channel 0
    const ArrangeLayout l = layout();
    const int top = l.rowTop(1);
    // Fetched while the curve is still empty; the points added later are read through the same
    // pointer.
    const AutomationCurve* curve = project.automation.curve(0, 0, 0);
    // Alt inserts a point at the edit position with the value at y and drags it.
    gestures.press(l, {beatX(4) + 1, top + 30}, kAlt, false);
    // Releasing on the row's top line gives the highest value, 127, and the point takes the beat
    // of the release.
    gestures.release(l, {beatX(6) + 1, top});
    ASSERT_NE(curve->first(), nullptr);
    EXPECT_EQ(curve->first()->position(), 6 * 256);
    EXPECT_EQ(curve->first()->value(), 127);
    EXPECT_EQ(project.row(1).redraw, RedrawRequest::Content);

    // A plain drag of it is kept between its neighbours.
    project.automation.addAutomationPoint(0, 0, 0, 10 * 256, 0);
    gestures.press(l, {beatX(6) + 1, top + 16}, kPlain, false);
    // The neighbour at beat 10 stops the drag to beat 30. The point may share the neighbour's tick
    // but not pass it.
    gestures.release(l, {beatX(30), top + 16});
    EXPECT_EQ(curve->first()->position(), 10 * 256);
    // The zero line is at top + 30, so top + 16 is 14 lines above it: 14 * 127 / 30 = 59 after
    // rounding down.
    EXPECT_EQ(curve->first()->value(), 59);  // 14 of 30 lines above the zero line

    // A click without moving deletes it.
    gestures.press(l, {beatX(10) + 1, top + 16}, kPlain, false);
    gestures.release(l, {beatX(10) + 1, top + 16});
    ASSERT_NE(curve->first(), nullptr);
    // Both points were at tick 2560, so a single remaining point shows that the click removed one
    // of them and left the other.
    EXPECT_EQ(curve->first()->next(), nullptr);
}

}  // namespace
}  // namespace trelvo::gui
