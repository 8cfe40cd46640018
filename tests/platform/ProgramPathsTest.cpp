/*
 * Checks how names with the PROGDIR: prefix become real paths, and where the program and user
 * folders come from. Reading prefers a copy in the user folder, while writing uses the program
 * folder if a probe calls it writable and the user folder otherwise. The probe, the environment
 * and the executable path are passed in, so the tests depend neither on the real environment nor
 * on real permissions. Real temporary folders are used where the existence of a file or folder
 * decides the result.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/files/ProgramPaths.h"
#include "support/TemporaryFolder.h"

namespace trelvo {
namespace {

namespace fs = std::filesystem;
using test::TemporaryFolder;
using test::writeTextFile;

// The transparent comparison std::less<> lets find() take the string_view directly, without
// building a string.
EnvironmentLookup environmentOf(std::map<std::string, std::string, std::less<>> variables) {
    // The map is moved into the lambda, so the lookup owns its variables and can outlive the
    // argument.
    return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
        auto found = variables.find(name);
        // An unset variable gives nullopt, while one set to "" gives an empty string; the XDG
        // cases below need both.
        if (found == variables.end()) return std::nullopt;
        return found->second;
    };
}

// Gives the same answer for any folder, so the result does not depend on the permissions of the
// user running the tests.
ProgramPaths::WritableProbe writable(bool answer) {
    return [answer](const fs::path&) { return answer; };
}

TEST(ProgramPathsTest, ResolvesOnlyThePrefix) {
    ProgramPaths paths("/opt/trelvo", "/home/u/.config/trelvo", writable(true));
    EXPECT_EQ(paths.resolve("PROGDIR:System/windows.config"), "/opt/trelvo/System/windows.config");
    // The slash after the prefix has to go: joining a std::filesystem::path with an absolute path
    // discards the left side and would give "/System/x".
    EXPECT_EQ(paths.resolve("PROGDIR:/System/x"), "/opt/trelvo/System/x");
    EXPECT_EQ(paths.resolve("Projects/"), "Projects/");
    EXPECT_EQ(paths.resolve("/abs/song.trelvo"), "/abs/song.trelvo");
    EXPECT_EQ(paths.resolve("progdir:System/x"), "progdir:System/x");  // the prefix is exact
}

TEST(ProgramPathsTest, ReadsPreferTheUserCopyOnceItExists) {
    TemporaryFolder folder;
    ProgramPaths paths(folder / "prog", folder / "user", writable(true));
    const std::string name = "PROGDIR:System/environment.config";
    // Neither copy exists yet, and the program folder's path is returned all the same. The same
    // call after the user copy is written gives a new answer, so the choice is made per call.
    EXPECT_EQ(paths.resolveForRead(name), folder / "prog/System/environment.config");
    writeTextFile(folder / "user/System/environment.config", "wb_screen=0\n");
    EXPECT_EQ(paths.resolveForRead(name), folder / "user/System/environment.config");
}

TEST(ProgramPathsTest, WritesFallBackToTheUserFolderWhenTheProgramFolderIsReadOnly) {
    TemporaryFolder folder;
    fs::create_directories(folder / "prog/System");
    fs::path probed;
    // The probe notes what it was asked about: the folder that would hold the file, not the file
    // itself.
    ProgramPaths readOnly(folder / "prog", folder / "user", [&](const fs::path& directory) {
        probed = directory;
        return false;
    });
    EXPECT_EQ(readOnly.resolveForWrite("PROGDIR:System/windows.config"),
              folder / "user/System/windows.config");
    EXPECT_EQ(probed, folder / "prog/System");

    ProgramPaths writableProgram(folder / "prog", folder / "user", writable(true));
    EXPECT_EQ(writableProgram.resolveForWrite("PROGDIR:System/windows.config"),
              folder / "prog/System/windows.config");
    // A name without the prefix is returned as it is, with no choice between the two folders.
    EXPECT_EQ(writableProgram.resolveForWrite("/tmp/x.trelvo"), "/tmp/x.trelvo");
}

TEST(ProgramPathsTest, WritabilityOfAMissingFolderIsThatOfItsNearestExistingParent) {
    TemporaryFolder folder;
    fs::path probed;
    ProgramPaths paths(folder.path(), folder / "user", [&](const fs::path& directory) {
        probed = directory;
        return true;
    });
    // System, Catalogs and de do not exist, so the search climbs from de past all three to the
    // temporary folder, the first that can be probed.
    paths.resolveForWrite("PROGDIR:System/Catalogs/de/Trelvo.catalog");
    EXPECT_EQ(probed, folder.path());
}

TEST(ProgramPathsTest, OnlyTheProgramsOwnFoldersAreMadeForWriting) {
    TemporaryFolder folder;
    ProgramPaths readOnly(folder / "prog", folder / "user", writable(false));
    EXPECT_EQ(readOnly.resolveForWriteMakingFolder("PROGDIR:System/environment.config"),
              folder / "user/System/environment.config");
    EXPECT_TRUE(fs::is_directory(folder / "user/System"));

    // Without the prefix this is the user's own path. It comes back unchanged and its folders are
    // not created, so a typing error does not leave new folders behind.
    const fs::path mistyped = folder / "typo/dir/song.trelvo";
    EXPECT_EQ(readOnly.resolveForWriteMakingFolder(mistyped.string()), mistyped);
    EXPECT_FALSE(fs::exists(folder / "typo"));
}

TEST(ProgramPathsTest, ProgramFolderComesFromOptionThenVariableThenExecutable) {
    TemporaryFolder folder;
    fs::create_directories(folder / "share/trelvo/System");
    // This file is never created; only its path counts. The share/trelvo folder is looked for next
    // to bin, so bin/trelvo-cli leads to share/trelvo.
    const fs::path executable = folder / "bin/trelvo-cli";
    auto withVariable = environmentOf({{"TRELVO_PROGDIR", "/from/variable"}, {"HOME", "/home/u"}});
    auto plain = environmentOf({{"HOME", "/home/u"}});

    EXPECT_EQ(ProgramPaths::fromEnvironment(fs::path("/from/option"), withVariable, executable)
                  .programDir(),
              "/from/option");
    EXPECT_EQ(ProgramPaths::fromEnvironment(std::nullopt, withVariable, executable).programDir(),
              "/from/variable");
    EXPECT_EQ(ProgramPaths::fromEnvironment(std::nullopt, plain, executable).programDir(),
              folder / "share/trelvo");
}

TEST(ProgramPathsTest, ExecutableFolderWithItsOwnSystemFolderIsTheProgramFolder) {
    TemporaryFolder folder;
    // A System folder right beside the executable marks that folder as the program folder.
    fs::create_directories(folder / "Trelvo/System");
    EXPECT_EQ(ProgramPaths::programDirFor(folder / "Trelvo/trelvo-cli"), folder / "Trelvo");
    // Nothing found: the install layout is assumed.
    EXPECT_EQ(ProgramPaths::programDirFor(folder / "bin/trelvo-cli"), folder / "share/trelvo");
}

TEST(ProgramPathsTest, UserFolderFollowsXdgConfigHome) {
    const fs::path exe = "/usr/bin/trelvo-cli";
    struct Case {
        std::map<std::string, std::string, std::less<>> variables;
        fs::path userDir;
    };
    // XDG_CONFIG_HOME counts only when it holds an absolute path, and "trelvo" is appended to it.
    // Unset, empty and relative values all fall back to .config/trelvo under HOME.
    const Case cases[] = {
        {{{"XDG_CONFIG_HOME", "/cfg"}, {"HOME", "/home/u"}}, "/cfg/trelvo"},
        {{{"HOME", "/home/u"}}, "/home/u/.config/trelvo"},
        {{{"XDG_CONFIG_HOME", ""}, {"HOME", "/home/u"}}, "/home/u/.config/trelvo"},
        {{{"XDG_CONFIG_HOME", "relative"}, {"HOME", "/home/u"}}, "/home/u/.config/trelvo"},
    };
    for (const Case& c : cases) {
        // The program folder is given as the option, so the variables affect only the user folder
        // here.
        EXPECT_EQ(ProgramPaths::fromEnvironment(fs::path("/p"), environmentOf(c.variables), exe)
                      .userDir(),
                  c.userDir);
    }
}

}  // namespace
}  // namespace trelvo
