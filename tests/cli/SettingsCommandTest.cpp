/*
 * Runs the settings command against a temporary program folder and checks its exit status and both
 * streams. A test first writes the config files it wants under prog/System, then calls run, which
 * builds the context around that folder. The expected text comes from formatEnvironmentConfig and
 * formatWindowsConfig, with some lines also checked literally.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliCommands.h"
#include "settings/EnvironmentConfig.h"
#include "settings/WindowsConfig.h"
#include "support/TemporaryFolder.h"

namespace trelvo::cli {
namespace {

namespace fs = std::filesystem;

class SettingsCommand : public testing::Test {
protected:
    // The variable lookup finds nothing, so the machine's own environment can't change the result.
    // The streams aren't emptied between calls: a second run in one test would add to the first
    // one's text.
    int run(std::vector<std::string> args = {}) {
        CliContext context{
            ProgramPaths(folder.path() / "prog", folder.path() / "user",
                         [](const fs::path&) { return true; }),
            [](std::string_view) -> std::optional<std::string> { return std::nullopt; },
            std::move(args),
            out,
            err,
        };
        return runSettingsCommand(context);
    }

    test::TemporaryFolder folder;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(SettingsCommand, WithoutFilesPrintsTheDefaults) {
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(out.str(), formatEnvironmentConfig(EnvironmentSettings{}) +
                             formatWindowsConfig(WindowPositions{}));
    // Literal text too, because the comparison above would still hold after a default was changed
    // by accident.
    EXPECT_TRUE(out.str().starts_with("wb_screen=1\nscreen_mode=0\n"));
    EXPECT_TRUE(
        out.str().ends_with("sysex_buffer_size=64\n"
                            "soundfont=/usr/share/sounds/sf2/TimGM6mb.sf2\n"
                            "autosave_interval=120\n"
                            "undo_steps=200\n"
                            "undo_memory=64\n"
                            "gesture_modifier=Alt\n"
                            "window_main=0/-1/640/480\n"
                            "window_set=20/30/0/0\nwindow_env=20/30/0/0\n"
                            "window_ed=0/-1/0/0\nwindow_sex=20/30/0/0\n"
                            "window_mp=0/-1/0/0\nwindow_cc=20/30/0/0\n"));
    EXPECT_EQ(err.str(), "");
}

TEST_F(SettingsCommand, PrintsWhatBothFilesSet) {
    folder.write("prog/System/environment.config", "player_priority=200\npath_midi=\nunknown=1\n");
    folder.write("prog/System/windows.config", "window_ed=10/20\n");

    EXPECT_EQ(run(), 0);

    EnvironmentSettings environment;
    // 200 is read into a signed byte: 200 - 256 = -56. The unknown key leaves no trace in the
    // output, and window_ed gets 0 for the two numbers it lacks.
    environment.player_priority = -56;
    environment.path_midi = "";
    WindowPositions windows;
    windows[WindowSlot::Editor] = {10, 20, 0, 0};
    EXPECT_EQ(out.str(), formatEnvironmentConfig(environment) + formatWindowsConfig(windows));
    EXPECT_NE(out.str().find("\npath_midi=\n"), std::string::npos);
    EXPECT_NE(out.str().find("\nplayer_priority=-56\n"), std::string::npos);
    EXPECT_NE(out.str().find("\nwindow_ed=10/20/0/0\n"), std::string::npos);
}

TEST_F(SettingsCommand, ExtraArgumentIsAUsageError) {
    // The argument is refused before any setting is printed, so only the error stream has text.
    EXPECT_EQ(run({"verbose"}), 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("verbose"), std::string::npos);
}

}  // namespace
}  // namespace trelvo::cli
