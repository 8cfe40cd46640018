/*
 * Checks the table of window boxes, its text form and its file. Each slot has one key and a box of
 * four numbers separated by slashes. The first tests cover the table's own rules, the next ones
 * parse text over a table that already has values, and the last ones go through a temporary
 * folder. Parsing overwrites just the numbers that are present, so a test that needs a known
 * result sets the box beforehand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "settings/ConfigText.h"
#include "settings/WindowPositions.h"
#include "settings/WindowsConfig.h"
#include "support/TemporaryFolder.h"

namespace trelvo {
namespace {

namespace fs = std::filesystem;

// The dialogs start with a width of 0 and the other windows with a top of -1, the marks that the
// next test reads as "not saved".
TEST(WindowPositions, InitialTableIsWrittenInSlotOrder) {
    EXPECT_EQ(formatWindowsConfig(WindowPositions{}),
              "window_main=0/-1/640/480\n"
              "window_set=20/30/0/0\n"
              "window_env=20/30/0/0\n"
              "window_ed=0/-1/0/0\n"
              "window_sex=20/30/0/0\n"
              "window_mp=0/-1/0/0\n"
              "window_cc=20/30/0/0\n");
}

TEST(WindowPositions, SizeKindAndSavedBoxRules) {
    struct Case {
        WindowSlot slot;
        WindowSizeKind kind;
        WindowBox box;
        bool saved;
    };
    using enum WindowSlot;
    using Kind = WindowSizeKind;
    const Case cases[] = {
        // Plain windows: only a top of -1 means "not saved".
        {Main, Kind::Outer, {0, -1, 640, 480}, false},
        {Main, Kind::Outer, {0, 0, 0, 0}, true},
        {Editor, Kind::Outer, {5, -2, 0, 0}, true},
        {Mixer, Kind::Outer, {5, -1, 300, 200}, false},
        // Dialogs: only a width above 0 counts, whatever the top.
        {ProjectSettings, Kind::Inner, {20, 30, 0, 100}, false},
        {Environment, Kind::Inner, {20, -1, 1, 0}, true},
        {SysExManager, Kind::Inner, {20, 30, -5, 100}, false},
        {ControllerTransformer, Kind::Inner, {0, 0, 400, 300}, true},
    };
    for (const Case& c : cases) {
        // Names the slot in a failure message, since the cases share the same two checks.
        SCOPED_TRACE(windowSlotKey(c.slot));
        EXPECT_EQ(windowSizeKind(c.slot), c.kind);
        EXPECT_EQ(hasSavedBox(c.slot, c.box), c.saved);
    }
    // The starting table must not pass for saved positions in any slot.
    WindowPositions initial;
    for (WindowSlot slot : kWindowSlots)
        EXPECT_FALSE(initial.hasSavedBox(slot));
}

TEST(WindowsConfig, ParseCases) {
    struct Case {
        const char* text;
        WindowBox expectedEditor;  // the editor box starts as {1, 2, 3, 4}
    };
    // Fields are filled from the left and missing ones keep their old value, while a field that is
    // there but has no digits becomes 0. Numbers wrap to signed 16 bits: 40000 - 65536 = -25536,
    // and -40000 + 65536 = 25536. A fifth number is ignored.
    const Case cases[] = {
        {"window_ed=10/20/30/40\n", {10, 20, 30, 40}},
        {"window_ed=10/20\n", {10, 20, 3, 4}},
        {"window_ed=10\n", {10, 2, 3, 4}},
        {"window_ed=\n", {0, 2, 3, 4}},
        {"window_ed=/7\n", {0, 7, 3, 4}},
        {"window_ed=10/x/30\n", {10, 0, 30, 4}},
        {"window_ed=10px / 20\n", {10, 20, 3, 4}},
        {"window_ed=1/2/3/4/5\n", {1, 2, 3, 4}},
        {"window_ed=-5/-1/40000/-40000\n", {-5, -1, -25536, 25536}},
        {"window_ed=10/20/30/40\nwindow_ed=50\n", {50, 20, 30, 40}},
        {"window_ed =10/20/30/40\n", {1, 2, 3, 4}},
        {"Window_ed=10/20/30/40\n", {1, 2, 3, 4}},
        {"window_ed 10/20/30/40\n", {1, 2, 3, 4}},
        {"window_ed=9", {9, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WindowPositions positions;
        // Four different values, so that a kept field can be told from a zeroed or swapped one.
        positions[WindowSlot::Editor] = {1, 2, 3, 4};
        WindowPositions expected = positions;
        expected[WindowSlot::Editor] = c.expectedEditor;
        parseWindowsConfig(positions, c.text);
        // Compares the whole table, so a line that lands in another slot fails too; as text, the
        // difference is easy to read.
        EXPECT_EQ(formatWindowsConfig(positions), formatWindowsConfig(expected));
    }
}

TEST(WindowsConfig, EveryKeyReachesItsSlot) {
    WindowPositions positions;
    // The keys come in the reverse of slot order and each has its own digit, so a parser that went
    // by position instead of by key would give a mirrored table.
    parseWindowsConfig(positions,
                       "window_cc=7/7/7/7\nwindow_mp=6/6/6/6\nwindow_sex=5/5/5/5\n"
                       "window_ed=4/4/4/4\nwindow_env=3/3/3/3\nwindow_set=2/2/2/2\n"
                       "window_main=1/1/1/1\n");
    EXPECT_EQ(formatWindowsConfig(positions),
              "window_main=1/1/1/1\nwindow_set=2/2/2/2\nwindow_env=3/3/3/3\n"
              "window_ed=4/4/4/4\nwindow_sex=5/5/5/5\nwindow_mp=6/6/6/6\n"
              "window_cc=7/7/7/7\n");
}

TEST(WindowsConfig, RestOfOverLongLineIsDropped) {
    // Blanks fill the line exactly to the limit, so "window_ed=9/9/9/9" begins just beyond it.
    // They follow the last number and do not change it.
    const std::string filler(kMaxConfigLineLength - std::string("window_set=1/2/3/4").size(), ' ');
    WindowPositions positions;
    parseWindowsConfig(positions, "window_set=1/2/3/4" + filler + "window_ed=9/9/9/9\n");
    EXPECT_EQ(positions[WindowSlot::ProjectSettings], (WindowBox{1, 2, 3, 4}));
    // The dropped tail must not reach the editor's slot.
    EXPECT_EQ(positions[WindowSlot::Editor], initialWindowBox(WindowSlot::Editor));
}

class WindowsFile : public testing::Test {
protected:
    // The callback ignores the path it is given, so a test picks the program or the user folder
    // with one flag.
    ProgramPaths paths(bool programDirWritable = true) const {
        return ProgramPaths(folder.path() / "prog", folder.path() / "user",
                            [programDirWritable](const fs::path&) { return programDirWritable; });
    }

    test::TemporaryFolder folder;
};

TEST_F(WindowsFile, WithoutFileTheBoxesStay) {
    WindowPositions positions;
    positions[WindowSlot::Mixer] = {1, 2, 3, 4};
    const WindowPositions before = positions;
    EXPECT_FALSE(readWindowsConfig(positions, paths()));
    EXPECT_EQ(positions, before);
}

TEST_F(WindowsFile, WriteThenReadGivesTheSameBoxes) {
    WindowPositions written;
    // The ends of the signed 16-bit range; the -1 below shows that a negative height survives as
    // well.
    written[WindowSlot::Main] = {-32768, 32767, 1024, 768};
    written[WindowSlot::SysExManager] = {100, 120, 500, -1};

    ASSERT_TRUE(writeWindowsConfig(written, paths()).ok());
    EXPECT_EQ(folder.read("prog/System/windows.config"), formatWindowsConfig(written));

    WindowPositions read;
    EXPECT_TRUE(readWindowsConfig(read, paths()));
    EXPECT_EQ(read, written);
}

TEST_F(WindowsFile, FailedWriteKeepsTheOldFile) {
    const std::string old = "window_main=5/6/700/500\n";
    folder.write("prog/System/windows.config", old);
    // Blocks the user folder, where this write has to go because the program folder counts as
    // read-only.
    folder.write("user", "a regular file where a folder should be");

    EXPECT_FALSE(writeWindowsConfig(WindowPositions{}, paths(false)).ok());

    // The old text is compared as a whole, so a partly written or emptied file would be noticed.
    EXPECT_EQ(folder.read("prog/System/windows.config"), old);
}

}  // namespace
}  // namespace trelvo
