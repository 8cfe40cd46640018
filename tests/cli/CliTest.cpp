/*
 * Tests the command line in two ways. runInProcess calls cli::runCli with string streams and a map
 * as the environment, so both output and error text can be checked. runProgram starts the built
 * executable through a shell, which also covers its real startup and environment; it discards
 * stderr, so err stays empty in its Outcome.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "catalog/CatalogFile.h"
#include "cli/CliMain.h"
#include "support/TemporaryFolder.h"

namespace trelvo {
namespace {

using test::TemporaryFolder;
using test::writeTextFile;

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome runInProcess(const std::vector<std::string>& words,
                     std::map<std::string, std::string, std::less<>> variables = {}) {
    // Refers to the parameter, which lives until this function returns, so the map is still there
    // throughout the call to runCli.
    EnvironmentLookup environment =
        [&variables](std::string_view name) -> std::optional<std::string> {
        auto found = variables.find(name);
        if (found == variables.end()) return std::nullopt;
        return found->second;
    };
    std::ostringstream out, err;
    int status = cli::runCli(words, environment, out, err);
    return {status, out.str(), err.str()};
}

// Runs the built program with a clean environment.
Outcome runProgram(const std::string& environment, const std::string& arguments) {
    // With env -i the program sees only the assignments given here, so the LANG or HOME of whoever
    // runs the tests has no influence. The shell splits the command at spaces, so paths and values
    // passed in must not contain them.
    const std::string command =
        "env -i " + environment + " " + TRELVO_CLI_PATH + " " + arguments + " 2>/dev/null";
    Outcome outcome{-1, {}, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return outcome;
    char buffer[4096];
    std::size_t got;
    // Reads until the program closes its end of the pipe; closing it earlier would make the
    // program's further writes fail.
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        outcome.out.append(buffer, got);
    int raw = ::pclose(pipe);
    // pclose returns a wait status, not the exit code: on Linux an exit with 2 arrives as 512. An
    // end other than a normal exit becomes -1, the same value as when the pipe could not be
    // opened.
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return outcome;
}

TEST(CliTest, UsageAndWrongWords) {
    struct Case {
        std::vector<std::string> words;
        int status;
        const char* printed;  // expected in stdout (status 0) or stderr
    };
    const Case cases[] = {
        {{"--help"}, 0, "usage: trelvo-cli"},
        {{"help"}, 0, "usage: trelvo-cli"},
        {{"--version"}, 0, "trelvo-cli "},
        {{}, 2, "usage: trelvo-cli"},
        {{"frobnicate"}, 2, "unknown command 'frobnicate'"},
        {{"--loud", "catalog"}, 2, "unknown option '--loud'"},
        {{"--progdir"}, 2, "--progdir needs a folder"},
        {{"catalog", "extra"}, 2, "takes no arguments"},
    };
    for (const Case& c : cases) {
        Outcome outcome = runInProcess(c.words);
        EXPECT_EQ(outcome.status, c.status) << ::testing::PrintToString(c.words);
        // The usage text shows why the stream matters: asked for with --help it belongs in out,
        // but printed for an empty command line it belongs in err.
        const std::string& stream = c.status == 0 ? outcome.out : outcome.err;
        EXPECT_NE(stream.find(c.printed), std::string::npos) << ::testing::PrintToString(c.words);
    }
}

TEST(CliTest, CatalogPrintsTheTemplateWhateverTheUsersLanguage) {
    TemporaryFolder folder;
    // If the command followed the user's language, this file would turn text 146 into Trennen and
    // the comparison would fail.
    writeTextFile(folder / "System/Catalogs/de/Trelvo.catalog", "146 = \"Trennen\"\n");
    Outcome outcome =
        runInProcess({"--progdir", folder.path().string(), "catalog"}, {{"LANG", "de_DE.UTF-8"}});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, formatBuiltinCatalog());
}

TEST(CliProgramTest, BuiltProgramPrintsTheCatalogTemplate) {
    // A home folder that does not exist keeps files from a real one out of the result.
    Outcome outcome = runProgram("HOME=/nonexistent", "catalog");
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, formatBuiltinCatalog());
}

TEST(CliProgramTest, ProgramFolderComesFromTheOptionOrTheVariable) {
    TemporaryFolder option, variable;
    // The two folders hold different widths, so the printed number tells which one was read. With
    // both given, 800 shows that the option outranks the variable.
    writeTextFile(option / "System/environment.config", "screen_width=800\n");
    writeTextFile(variable / "System/environment.config", "screen_width=1024\n");
    const std::string environment = "HOME=/nonexistent TRELVO_PROGDIR=" + variable.path().string();

    Outcome fromOption =
        runProgram(environment, "--progdir " + option.path().string() + " settings");
    EXPECT_EQ(fromOption.status, 0);
    EXPECT_NE(fromOption.out.find("screen_width=800\n"), std::string::npos) << fromOption.out;

    Outcome fromVariable = runProgram(environment, "settings");
    EXPECT_EQ(fromVariable.status, 0);
    EXPECT_NE(fromVariable.out.find("screen_width=1024\n"), std::string::npos) << fromVariable.out;
}

}  // namespace
}  // namespace trelvo
