/*
 * Checks the arithmetic behind the arrange window: ticks, tracks and automation values turned into
 * pixels and back, hit areas, row heights and bar labels. A layout is built from a view state and
 * a window size and then asked with plain numbers, so nothing has to be drawn. The last two tests
 * cover following the song position, which works on a project's view and switches itself off when
 * the user scrolls away.
 */
#include <gtest/gtest.h>

#include "gui/arrange/ArrangeFollow.h"
#include "gui/arrange/ArrangeLayout.h"
#include "project/Project.h"

namespace trelvo::gui {
namespace {

// At zoom 32 a pixel is worth 32 ticks, so tick 1280 lies 256 / 32 = 8 pixels right of 162. The
// way back snaps to the beat: 162 to 169 all give 1024.
TEST(ArrangeLayout, MapsTicksToPixelsAndClicksToWholeBeats) {
    ArrangeViewState view;  // C 160, zoom 32: 8 pixels a beat
    view.arrangeLeftTick = 1024;
    const ArrangeLayout layout(view, {1280, 800});
    struct Case {
        Tick tick;
        int x;
    } cases[] = {
        {1024, 162}, {1280, 170}, {1024 + 15, 162}, {1024 + 16, 162}, {1024 + 32, 163},
        {0, 162 - 32},  // left of the view: arithmetic shifts
    };
    for (const Case& c : cases) EXPECT_EQ(layout.tickToX(c.tick), c.x) << c.tick;
    struct Click {
        int x;
        Tick tick;
    } clicks[] = {{162, 1024}, {169, 1024}, {170, 1280}, {177, 1280}, {178, 1536}};
    for (const Click& c : clicks) EXPECT_EQ(layout.xToTick(c.x), c.tick) << c.x;

    // The layout made above answers with the new zoom, so it reads the view it was given and holds
    // no copy; the view has to outlive it.
    view.arrangeZoom = 2;  // two pixels for four beats
    EXPECT_EQ(layout.tickToX(1024 + 4 * 256), 164);
    EXPECT_EQ(layout.xToTick(163), 1024 + 2 * 256);
}

TEST(ArrangeLayout, RowsTracksAndFitting) {
    ArrangeViewState view;
    view.trackHeight = 32;
    view.firstVisibleTrack = 3;
    const ArrangeLayout layout(view, {1280, 800});  // rows space 800 - 58 - 130 = 612
    EXPECT_EQ(layout.rowsSpace(), 612);
    EXPECT_EQ(layout.visibleTracks(), 19);
    EXPECT_EQ(layout.yToTrack(76), 3);
    EXPECT_EQ(layout.yToTrack(107), 3);
    EXPECT_EQ(layout.yToTrack(108), 4);
    // (10 - 76) / 32 is cut towards zero to -2, giving track 3 - 2 = 1. Rounding down would give
    // 0.
    EXPECT_EQ(layout.yToTrack(10), 1);  // above the rows the division counts back
    view.firstVisibleTrack = 0;
    // Here the same division gives -2 from track 0, and the result is held at 0.
    EXPECT_EQ(layout.yToTrack(0), 0);

    struct Fit {
        int height, wished, fitted;
    } fits[] = {
        {800, 32, 32},   // b 612: 19 rows (remainder 4), 612 / 19
        {800, 40, 40},   // 15 rows and 12 left: 612 / 15 = 40
        {800, 44, 43},   // 13.9: 14 rows, 612 / 14
        {800, 100, 87},  // 6.12: 6 rows would be 102 high, so 7 rows
        {300, 100, 56},  // b 112: one row of 112 is too high, two of 56
        {220, 64, 32},   // b 32, remainder at most half: rounds down to 0 rows, b itself
        {600, 8, 8},     // b 412: 51 rows of 8 (remainder 4 is not above half)
        {600, 9, 8},     // 45 rows and 7 over rounds up: 412 / 46
    };
    // The space for rows is the height less 188. For 800 and 44 that is 612, or 13 rows with 40
    // left; 40 is above half a row, so 14 rows of 612 / 14 = 43.
    for (const Fit& f : fits) EXPECT_EQ(fitTrackHeight(f.height, f.wished), f.fitted) << f.height << "/" << f.wished;
}

// Neighbouring areas overlap by a few pixels, so the order of the tests decides. The cases sit on
// both sides of each border, as with 71 and 72 between ruler and tracks.
TEST(ArrangeLayout, HitAreasLaterOnesWin) {
    ArrangeViewState view;  // C 160
    const ArrangeLayout layout(view, {1280, 800});
    struct Case {
        int x, y;
        ArrangeArea area;
    } cases[] = {
        {161, 5, ArrangeArea::None},          {162, 5, ArrangeArea::MarkerLane},
        {162, 14, ArrangeArea::None},         {1263, 5, ArrangeArea::None},  // right scroll bar
        {300, 58, ArrangeArea::None},         {300, 59, ArrangeArea::BarRuler},
        {300, 71, ArrangeArea::BarRuler},     {300, 72, ArrangeArea::TrackArea},
        {157, 100, ArrangeArea::Header},      {159, 100, ArrangeArea::Header},  // header wins
        {160, 100, ArrangeArea::ColumnDivider}, {161, 100, ArrangeArea::ColumnDivider},
        {163, 100, ArrangeArea::TrackArea},   {10, 100, ArrangeArea::Header},
        {300, 687, ArrangeArea::TrackArea},   {300, 688, ArrangeArea::None},
        {300, 709, ArrangeArea::InfoPanel},   {300, 763, ArrangeArea::InfoPanel},
        {418, 790, ArrangeArea::None},        {419, 790, ArrangeArea::Overview},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layout.hitTest(c.x, c.y).area, c.area) << c.x << "," << c.y;
    EXPECT_EQ(layout.hitTest(300, 20).lane, MarkerType::Tempo);
    EXPECT_EQ(layout.hitTest(300, 39).lane, MarkerType::Signature);
}

TEST(ArrangeLayout, AutomationValuesSpanTheRow) {
    ArrangeViewState view;
    view.trackHeight = 34;  // 32 value lines
    const ArrangeLayout layout(view, {1280, 800});
    const int top = layout.rowTop(0);
    EXPECT_EQ(layout.automationValueAt(0, top + 32), 0);
    EXPECT_EQ(layout.automationValueAt(0, top + 33), 0);  // clamped
    EXPECT_EQ(layout.automationValueAt(0, top), 127);
    EXPECT_EQ(layout.automationValueAt(0, top - 5), 127);
    // One line stands for about 127 / 32, nearly 4 values, so the way there and back is compared
    // only in steps of 4.
    for (int value : {0, 1, 64, 126, 127})
        EXPECT_EQ(layout.automationValueAt(0, layout.automationY(0, value)) / 4, value / 4) << value;
}

TEST(ArrangeLayout, OverviewCentresTheClickedBeat) {
    ArrangeViewState view;
    const ArrangeLayout layout(view, {1222, 800});  // 800 pixels for 100 beats
    // A beat is 8 pixels here, so 400 pixels in is beat 50. Half of the 32 visible beats is taken
    // off, giving beat 34. The click near the left end would give a negative beat and is held at
    // 0.
    EXPECT_EQ(layout.overviewLeftTick(418 + 400, 100, 32), (50 - 16) * 256);
    EXPECT_EQ(layout.overviewLeftTick(420, 100, 32), 0);
}

// The cases come in pairs around each limit: 28, 20, 14 and 8 are the lowest zooms that keep their
// interval.
TEST(ArrangeLayout, BarLabelsThinOutWithZoom) {
    struct Case {
        int zoom, every;
    } cases[] = {{64, 1}, {28, 1}, {27, 2}, {20, 2}, {19, 4}, {14, 4}, {13, 8}, {8, 8}, {7, 16}, {2, 16}};
    for (const Case& c : cases) EXPECT_EQ(barLabelInterval(c.zoom), c.every) << c.zoom;
}

// The view jumps only once the position is past the jump point, and then to the start of its beat:
// 7200 is in beat 28, so the left edge becomes 28 * 256 = 7168.
TEST(ArrangeFollow, JumpsLessThanABarBeforeTheRightEdgeOrLeftOfTheView) {
    struct Case {
        Tick left, position, newLeft;
    } cases[] = {
        {0, 7167, 0},       // 32 beats: the jump point is 8192 - 1024 = 7168
        {0, 7168, 0},       // not more than it
        {0, 7200, 7168},    // the position's beat goes to the left edge
        {8192, 4000, 3840},  // left of the view
        {8192, 8192, 8192},
    };
    for (const Case& c : cases) {
        Project project;
        project.view.visibleBeats = 32;
        project.view.followSwitch = 1;
        project.view.arrangeLeftTick = c.left;
        followPosition(project, c.position);
        EXPECT_EQ(project.view.arrangeLeftTick, c.newLeft) << c.position;
    }
    Project project;
    project.view.visibleBeats = 32;
    // The follow switch was not set on this project, so the position that caused a jump above
    // leaves the view alone.
    followPosition(project, 7200);  // following off
    EXPECT_EQ(project.view.arrangeLeftTick, 0);
}

// With the position at 4096, a left edge of 4352 puts it one beat outside the view and following
// ends. When stopped, even a far scroll leaves the switch on.
TEST(ArrangeFollow, ManualScrollAwayFromThePositionSwitchesFollowingOff) {
    struct Case {
        PlayState state;
        Tick left;
        bool off;
    } cases[] = {
        {PlayState::Playing, 0, false},      // position 4096 inside [0, 8192]
        {PlayState::Playing, 4096, false},   // on the left edge
        {PlayState::Playing, 4352, true},
        {PlayState::Recording, 8192, true},
        {PlayState::Stopped, 8192, false},
    };
    for (const Case& c : cases) {
        Project project;
        project.view.visibleBeats = 32;
        project.view.followSwitch = 1;
        project.songPosition = 4096;
        project.playState = c.state;
        project.view.arrangeLeftTick = c.left;
        // The return value tells whether this call switched following off, and the switch itself
        // must agree with it.
        EXPECT_EQ(checkFollow(project), c.off);
        EXPECT_EQ(project.view.followSwitch, c.off ? 0 : 1);
    }
}

}  // namespace
}  // namespace trelvo::gui
