#include <gtest/gtest.h>

#include "gui/editor/EditorLayout.h"

namespace trelvo::gui {
namespace {

// 800 x 600 inner: B = 522, the note area 72..778 x 43..522.
constexpr QSize kSize{800, 600};

TEST(EditorLayout, KeyTablesAndNames) {
    struct Case {
        int key, white;
        const char* name;
    } cases[] = {{0, 0, "C -2"},  {1, 0, "C#-2"}, {4, 2, "E -2"}, {6, 3, "F#-2"},
                 {11, 6, "H -2"}, {60, 35, "C 3"}, {61, 35, "C#3"}, {127, 74, "G 8"}};
    for (const Case& c : cases) {
        EXPECT_EQ(keyToWhiteKey(c.key), c.white) << c.key;
        EXPECT_EQ(keyName(c.key), QString::fromLatin1(c.name)) << c.key;
    }
    for (int white = 0; white < kWhiteKeys; ++white) EXPECT_EQ(keyToWhiteKey(whiteKeyToKey(white)), white);
    EXPECT_EQ(whiteKeyToKey(74), 127);
}

TEST(EditorLayout, TicksAndPixels) {
    EditorViewState view;  // zoom 8: 8 pixels a sixteenth
    view.leftTick = 1024;
    const EditorLayout layout(view, kSize);
    struct Case {
        Tick tick;
        int x;
    } cases[] = {{1024, 72}, {1088, 80}, {1031, 72}, {1032, 73}, {0, 72} /* clipped */};
    for (const Case& c : cases) EXPECT_EQ(layout.tickToX(c.tick), c.x) << c.tick;
    struct Click {
        int x;
        Tick tick;
    } clicks[] = {{72, 1024}, {73, 1032}, {80, 1088}, {60, 1024} /* left of the area */};
    for (const Click& c : clicks) EXPECT_EQ(layout.xToTick(c.x), c.tick) << c.x;
    // Steps whose x lies in 72..778: (778 - 72) / 8 + 1.
    EXPECT_EQ(layout.visibleSixteenths(), 89);
}

// Row height 12, lowest white key 35 (C 3): the C row's bottom is B = 522,
// its bar 510..521; the C# bar is raised by 6.
TEST(EditorLayout, RowsAndTheHalvesOfARow) {
    EditorViewState view;
    view.rowHeight = 12;
    view.lowestWhiteKey = 35;
    const EditorLayout layout(view, kSize);
    int top = 0, bottomLine = 0;
    ASSERT_TRUE(layout.keyBar(60, top, bottomLine));
    EXPECT_EQ(top, 510);
    EXPECT_EQ(bottomLine, 521);
    ASSERT_TRUE(layout.keyBar(61, top, bottomLine));
    EXPECT_EQ(top, 504);
    EXPECT_EQ(bottomLine, 515);
    ASSERT_TRUE(layout.keyBar(62, top, bottomLine));  // D: the next row up
    EXPECT_EQ(bottomLine, 508);
    EXPECT_FALSE(layout.keyBar(59, top, bottomLine));  // below the lowest row
    struct Case {
        int y, key;
    } cases[] = {
        {522, 60}, {516, 60},  // b 0..6: the lower half, C
        {515, 61}, {510, 61},  // b 7..12: the upper half, C#
        {509, 62},             // b 13: the D row
        {503, 62}, {502, 63},  // b 19 the lower half of D, b 20 the upper: D#
        {496, 64}, {490, 64},  // E has no black key above it
        {600, 50},             // below the area: the rows go on down
    };
    for (const Case& c : cases) EXPECT_EQ(layout.yToKey(c.y), c.key) << c.y;
}

TEST(EditorLayout, VisibleKeysAndTheTopOfTheKeyboard) {
    EditorViewState view;
    view.rowHeight = 12;
    view.lowestWhiteKey = 74;
    const EditorLayout layout(view, kSize);
    EXPECT_EQ(layout.visibleWhiteKeys(), (522 - 44) / 13);
    EXPECT_EQ(layout.lowestWhiteKey(), 75 - 36);  // brought down to fill the keyboard
    view.rowHeight = 6;  // 68 rows fit: still below 75
    EXPECT_EQ(layout.lowestWhiteKey(), 75 - 68);
    const EditorLayout tall(view, {800, 1200});  // more than 75 fit
    EXPECT_EQ(tall.lowestWhiteKey(), 0);
}

TEST(EditorLayout, SnapsDownToTheGrid) {
    struct Case {
        Tick tick;
        int grid;
        bool triplet;
        Tick snapped;
    } cases[] = {
        {383, 8, false, 256}, {511, 8, false, 256}, {512, 8, false, 512},
        {1000, 0, false, 1000}, {1000, 0, true, 1000},                  // free
        {169, 8, true, 0}, {170, 8, true, 170}, {339, 8, true, 170},   // thirds of 512
        {340, 8, true, 340}, {511, 8, true, 510}, {512, 8, true, 512},
        {63, 6, false, 0}, {64, 6, false, 64},
    };
    for (const Case& c : cases)
        EXPECT_EQ(snapToGrid(c.tick, c.grid, c.triplet), c.snapped) << c.tick << " " << c.grid;
}

TEST(EditorLayout, NewNoteLengthsAndTheirButtons) {
    EXPECT_EQ(newNoteLength(2), 248);
    EXPECT_EQ(newNoteLength(5), 24);
    EXPECT_EQ(newNoteLength(0), 1016);
    struct Case {
        Tick length;
        int button;
    } cases[] = {{768, 0}, {767, 1}, {384, 1}, {383, 2}, {192, 2}, {191, 3},
                 {96, 3},  {95, 4},  {48, 4},  {47, 5},  {16, 5}};
    for (const Case& c : cases) EXPECT_EQ(lengthClass(c.length), c.button) << c.length;
    for (int i = 0; i < kGridButtons; ++i) EXPECT_EQ(buttonOfGrid(gridOfButton(i)), i);
}

TEST(EditorLayout, LanesValuesAndRefitting) {
    EditorViewState view;
    view.laneHeight = 60;
    view.firstLane = 2;
    const EditorLayout layout(view, kSize);
    EXPECT_EQ(layout.visibleLanes(), (522 - 43) / 61);
    EXPECT_EQ(layout.laneTop(1), 43 + 61);
    EXPECT_EQ(layout.yToLane(43), 2);
    EXPECT_EQ(layout.yToLane(43 + 61), 3);
    struct Case {
        int y, lane;
        bool isSwitch;
        int value;
    } cases[] = {{43, 0, false, 127}, {73, 0, false, 64}, {103, 0, false, 0}, {130, 0, false, 0},
                 {0, 0, false, 127},  {104, 1, false, 127}, {73, 0, true, 127}, {74, 0, true, 0}};
    for (const Case& c : cases) EXPECT_EQ(layout.valueAt(c.y, c.lane, c.isSwitch), c.value) << c.y;
    // a = 580: (580 - 101) / 61 = 7 rest 52 > 30: 8 lanes of 58.
    EXPECT_EQ(fitLaneHeight(600, 60), 58);
    // a = 180: 79 / 61 = 1 rest 18: one lane of 78.
    EXPECT_EQ(fitLaneHeight(200, 60), 78);
    // a = 130: no whole lane: the space less the gaps, 28, kept to 20..160.
    EXPECT_EQ(fitLaneHeight(150, 60), 28);
    EXPECT_EQ(fitLaneHeight(120, 60), kMinLaneHeight);
    // a = 430: two lanes of 163 would pass 160: three of 108.
    EXPECT_EQ(fitLaneHeight(450, 160), 108);
}

TEST(EditorLayout, HitAreas) {
    EditorViewState view;
    const EditorLayout layout(view, kSize);
    struct Case {
        int x, y;
        EditorArea area;
    } cases[] = {{71, 24, EditorArea::Ruler},   {779, 40, EditorArea::Ruler},  {780, 30, EditorArea::None},
                 {71, 44, EditorArea::Notes},   {71, 43, EditorArea::None},    {71, 522, EditorArea::None},
                 {69, 24, EditorArea::Keyboard}, {70, 100, EditorArea::None}, {10, 521, EditorArea::Keyboard}};
    for (const Case& c : cases) EXPECT_EQ(layout.hitTest(c.x, c.y), c.area) << c.x << "," << c.y;
}

TEST(EditorLayout, DamagedViewValuesAreKeptInRange) {
    EditorViewState view;
    view.editorMode = 7;
    view.lowestWhiteKey = -3;
    view.rowHeight = 0;
    view.laneHeight = 999;
    view.leftTick = -100;
    view.zoom = 0;
    view.gridExponent = 3;
    view.lengthIndex = 9;
    clampEditorView(view);
    EXPECT_EQ(view.editorMode, 0);
    EXPECT_EQ(view.lowestWhiteKey, 0);
    EXPECT_EQ(view.rowHeight, kMinRowHeight);
    EXPECT_EQ(view.laneHeight, kMaxLaneHeight);
    EXPECT_EQ(view.leftTick, 0);
    EXPECT_EQ(view.zoom, kMinEditorZoom);
    EXPECT_EQ(view.gridExponent, 6);
    EXPECT_EQ(view.lengthIndex, 5);
    view.leftTick = 1000;
    clampEditorView(view);
    EXPECT_EQ(view.leftTick, 960);
}

}  // namespace
}  // namespace trelvo::gui
