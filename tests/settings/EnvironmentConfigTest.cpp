/*
 * Checks how the environment settings turn into key=value text and back, first on strings and then
 * on files in a temporary folder. Parsing changes only the settings whose lines it recognises, so
 * the tests compare a whole settings object with the defaults plus the expected change. The file
 * tests go through ProgramPaths, which is told whether the program folder can be written; that
 * decides between the program's own file and a copy in the user folder. Writing and reading must
 * be given the same answer there to meet at the same file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "settings/ConfigText.h"
#include "settings/EnvironmentConfig.h"
#include "support/TemporaryFolder.h"

namespace trelvo {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The exact text written for untouched settings, so line order and the final newline count too. A
// new setting or a changed default has to be entered here as well.
constexpr const char* kDefaultFile =
    "wb_screen=1\n"
    "screen_mode=0\n"
    "screen_width=640\n"
    "screen_height=480\n"
    "screen_depth=8\n"
    "backdrop=1\n"
    "path_project=Projects/\n"
    "path_midi=Midi/\n"
    "path_sysex=SysEx/\n"
    "path_korvane=Korvane\n"
    "start_project=PROGDIR:System/Autoload.trelvo\n"
    "start_project_active=0\n"
    "keyboard_type=1\n"
    "mouse_wheel_swap=0\n"
    "player_priority=40\n"
    "thru_priority=30\n"
    "sysex_buffer_size=64\n"
    "soundfont=/usr/share/sounds/sf2/TimGM6mb.sf2\n"
    "autosave_interval=120\n"
    "undo_steps=200\n"
    "undo_memory=64\n"
    "gesture_modifier=Alt\n";

TEST(EnvironmentConfig, DefaultsAreWrittenInTableOrder) {
    EXPECT_EQ(formatEnvironmentConfig(EnvironmentSettings{}), kDefaultFile);
}

TEST(EnvironmentConfig, SetDefaultsResetsEverySetting) {
    EnvironmentSettings settings;
    parseEnvironmentConfig(settings, "wb_screen=0\npath_midi=x\nplayer_priority=1\n");
    // Makes sure the parse really moved the settings off their defaults; otherwise the reset below
    // would pass without doing anything.
    ASSERT_NE(settings, EnvironmentSettings{});
    setEnvironmentDefaults(settings);
    EXPECT_EQ(settings, EnvironmentSettings{});
}

// The text is a std::string rather than a char pointer so that a case can hold a NUL in the middle
// of a line.
struct ParseCase {
    const char* name;
    std::string text;
    std::function<void(EnvironmentSettings&)> expectedChange;  // applied to the defaults
};

// GoogleTest finds this by argument-dependent lookup and prints the case by name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class EnvironmentParse : public testing::TestWithParam<ParseCase> {};

// Both objects start from the defaults, so a case also fails when a line disturbs a setting it
// does not mention.
TEST_P(EnvironmentParse, AppliesLinesToDefaults) {
    EnvironmentSettings expected;
    GetParam().expectedChange(expected);
    EnvironmentSettings settings;
    parseEnvironmentConfig(settings, GetParam().text);
    EXPECT_EQ(settings, expected) << "got:\n" << formatEnvironmentConfig(settings);
}

const auto kUnchanged = [](EnvironmentSettings&) {};

// Numbers are read up to the first character that doesn't fit and then cut to the width of their
// field, not clamped. For example 300 in 8 bits gives 300 - 256 = 44, 70000 in 16 bits gives 70000
// - 65536 = 4464, and 200 in signed 8 bits gives 200 - 256 = -56. Text without leading digits
// gives 0, not the default. Strings are taken as they stand, including blanks and a carriage
// return.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnvironmentParse,
    testing::Values(
        // Keys
        ParseCase{"BlankBeforeEqualsIsAnotherKey", "screen_width =800\n", kUnchanged},
        ParseCase{"KeysAreCaseSensitive", "Screen_Width=800\n", kUnchanged},
        ParseCase{"UnknownKeyAndLineWithoutEquals", "colour=3\nscreen_width 800\n\n", kUnchanged},
        ParseCase{"KeyTwiceTakesLast", "path_midi=One/\nscreen_depth=4\npath_midi=Two/\n",
                  [](auto& s) { s.path_midi = "Two/", s.screen_depth = 4; }},
        ParseCase{"LastLineWithoutNewline", "backdrop=0", [](auto& s) { s.backdrop = 0; }},
        // Numbers
        ParseCase{"NumberFollowedByBlanks", "screen_width=800   \n",
                  [](auto& s) { s.screen_width = 800; }},
        ParseCase{"LeadingBlanksAndSign", "screen_height= \t+600px\n",
                  [](auto& s) { s.screen_height = 600; }},
        ParseCase{"LettersGiveZero", "sysex_buffer_size=lots\n",
                  [](auto& s) { s.sysex_buffer_size = 0; }},
        ParseCase{"EmptyNumberGivesZero", "thru_priority=\n", [](auto& s) { s.thru_priority = 0; }},
        ParseCase{"SignWithoutDigitsGivesZero", "screen_width=- 5\n",
                  [](auto& s) { s.screen_width = 0; }},
        ParseCase{"PriorityWrapsToSigned8Bits", "player_priority=200\nthru_priority=-129\n",
                  [](auto& s) { s.player_priority = -56, s.thru_priority = 127; }},
        ParseCase{"CutTo8And16Bits", "screen_depth=300\nscreen_width=70000\n",
                  [](auto& s) { s.screen_depth = 44, s.screen_width = 4464; }},
        ParseCase{
            "NegativeIntoUnsigned", "wb_screen=-1\nkeyboard_type=-1\nscreen_height=-480\n",
            [](auto& s) { s.wb_screen = 65535, s.keyboard_type = 255, s.screen_height = 65056; }},
        ParseCase{"ScreenModeIsSigned32Bits", "screen_mode=-5\n",
                  [](auto& s) { s.screen_mode = -5; }},
        ParseCase{"ScreenModeWraps", "screen_mode=4294967297\n",
                  [](auto& s) { s.screen_mode = 1; }},
        ParseCase{"HugeNumbersWrapExactly",
                  "screen_width=123456789012345678901234567\n"
                  "player_priority=123456789012345678901234567\n"
                  "screen_mode=-123456789012345678901234567\n",
                  [](auto& s) {
                      // All three follow from the low bits of the same number. Its low 32 bits are
                      // 748637063, negated for screen_mode; the low 16 bits of that are 19335, and
                      // the low 8 bits are 135, which is -121 when signed. A parser that stopped
                      // at the largest integer would miss these values.
                      s.screen_width = 19335, s.player_priority = -121, s.screen_mode = -748637063;
                  }},
        // Strings
        ParseCase{"EmptyPath", "path_midi=\n", [](auto& s) { s.path_midi = ""; }},
        ParseCase{"ValueStartsAfterFirstEquals", "path_project=a=b/\n",
                  [](auto& s) { s.path_project = "a=b/"; }},
        ParseCase{"BlanksInStringsAreKept", "start_project= My Song.trelvo \n",
                  [](auto& s) { s.start_project = " My Song.trelvo "; }},
        ParseCase{"OnlyTheNewlineIsRemoved", "path_sysex=SysEx/\r\n",
                  [](auto& s) { s.path_sysex = "SysEx/\r"; }},
        ParseCase{"NulEndsTheLine", "path_midi=Mi\0di/\nscreen_depth=4\n"s,
                  [](auto& s) { s.path_midi = "Mi", s.screen_depth = 4; }}),
    [](const testing::TestParamInfo<ParseCase>& testInfo) {
        // The name becomes part of the test's name, so it must be unique in the list and use only
        // letters, digits and underscores.
        return std::string(testInfo.param.name);
    });

// The limit counts the key and the equals sign but not the newline: key and value together fill
// kMaxConfigLineLength exactly, and the next line must still be read.
TEST(EnvironmentConfig, LineOfExactlyMaxLengthIsKeptWhole) {
    const std::string value(kMaxConfigLineLength - std::string("path_midi=").size(), 'a');
    EnvironmentSettings settings;
    parseEnvironmentConfig(settings, "path_midi=" + value + "\nscreen_depth=4\n");
    EXPECT_EQ(settings.path_midi, value);
    EXPECT_EQ(settings.screen_depth, 4);
}

TEST(EnvironmentConfig, RestOfOverLongLineIsDropped) {
    // The tail beyond the line limit looks like a setting of its own.
    const std::string value(kMaxConfigLineLength - std::string("path_midi=").size(), 'a');
    EnvironmentSettings settings;
    // The first line reaches the limit just before "screen_depth=3". The rest must be skipped up
    // to the newline, not read as a new line, so screen_depth keeps its default of 8 while
    // thru_priority on the next line is applied.
    parseEnvironmentConfig(settings, "path_midi=" + value + "screen_depth=3\nthru_priority=5\n");
    EXPECT_EQ(settings.path_midi, value);
    EXPECT_EQ(settings.screen_depth, 8);
    EXPECT_EQ(settings.thru_priority, 5);
}

class EnvironmentFile : public testing::Test {
protected:
    // The flag is captured by value because the returned object keeps the callback after this call
    // has ended.
    ProgramPaths paths(bool programDirWritable = true) const {
        return ProgramPaths(folder.path() / "prog", folder.path() / "user",
                            [programDirWritable](const fs::path&) { return programDirWritable; });
    }

    test::TemporaryFolder folder;
};

// A value other than the default is set first, to show that a failed read doesn't reset the
// settings either.
TEST_F(EnvironmentFile, WithoutFileTheValuesStay) {
    EnvironmentSettings settings;
    settings.path_midi = "Elsewhere/";
    EXPECT_FALSE(readEnvironmentConfig(settings, paths()));
    EXPECT_EQ(settings.path_midi, "Elsewhere/");
}

TEST_F(EnvironmentFile, DirectoryCountsAsMissing) {
    fs::create_directories(folder.path() / "prog/System/environment.config");
    EnvironmentSettings settings;
    EXPECT_FALSE(readEnvironmentConfig(settings, paths()));
    EXPECT_EQ(settings, EnvironmentSettings{});
}

// Uses the ends of the number ranges, an empty path and a path with an equals sign, where a wrong
// width or a split at the wrong place would show.
TEST_F(EnvironmentFile, WriteThenReadGivesTheSameSettings) {
    EnvironmentSettings written;
    written.wb_screen = 0;
    // The smallest 32-bit value, written as a subtraction because 2147483648 doesn't fit an int
    // before the minus sign is applied.
    written.screen_mode = -2147483647 - 1;
    written.screen_width = 65535;
    written.screen_depth = 0;
    written.path_project = "/home/me/My Songs/";
    written.path_midi = "";
    written.path_korvane = "a=b/c";
    written.start_project_active = 1;
    written.keyboard_type = 255;
    written.player_priority = -128;
    written.thru_priority = 127;
    written.sysex_buffer_size = 0;

    ASSERT_TRUE(writeEnvironmentConfig(written, paths()).ok());
    EXPECT_EQ(folder.read("prog/System/environment.config"), formatEnvironmentConfig(written));

    EnvironmentSettings read;
    EXPECT_TRUE(readEnvironmentConfig(read, paths()));
    EXPECT_EQ(read, written);
}

// The program folder's file must stay at 10 while reading gives 20, so the user copy is preferred
// once it exists.
TEST_F(EnvironmentFile, UnwritableProgramFolderUsesUserCopy) {
    folder.write("prog/System/environment.config", "player_priority=10\n");
    EnvironmentSettings settings;
    settings.player_priority = 20;
    ASSERT_TRUE(writeEnvironmentConfig(settings, paths(false)).ok());

    EXPECT_EQ(folder.read("prog/System/environment.config"), "player_priority=10\n");
    EnvironmentSettings read;
    readEnvironmentConfig(read, paths(false));
    EXPECT_EQ(read.player_priority, 20);
}

TEST_F(EnvironmentFile, FailedWriteKeepsTheOldFile) {
    folder.write("prog/System/environment.config", "player_priority=10\n");
    // With a regular file at this path the user folder can't be created, which makes the write
    // fail. Reading then falls back to the program folder's file and its 10.
    folder.write("user", "a regular file where a folder should be");
    EnvironmentSettings settings;
    settings.player_priority = 20;

    EXPECT_FALSE(writeEnvironmentConfig(settings, paths(false)).ok());

    EXPECT_EQ(folder.read("prog/System/environment.config"), "player_priority=10\n");
    EnvironmentSettings read;
    readEnvironmentConfig(read, paths(false));
    EXPECT_EQ(read.player_priority, 10);
}

TEST_F(EnvironmentFile, FailedReplaceLeavesNoTemporaryFile) {
    // A folder in the file's place cannot be replaced by a file.
    fs::create_directories(folder.path() / "prog/System/environment.config");
    EXPECT_FALSE(writeEnvironmentConfig(EnvironmentSettings{}, paths()).ok());
    EXPECT_TRUE(fs::is_directory(folder.path() / "prog/System/environment.config"));
    // The one entry allowed is the folder in the file's place; a temporary file left beside it
    // would make the count 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path() / "prog/System"),
                            fs::directory_iterator()),
              1);
}

}  // namespace
}  // namespace trelvo
