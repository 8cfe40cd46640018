/*
 * Runs the command-line SysEx reader in-process on files from a temporary folder and checks its
 * exit status, the JSON on one stream and the error text on the other. The fixture builds a fresh
 * context per run but keeps its two streams, so the output of several runs within one test adds
 * up.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliCommands.h"
#include "support/TemporaryFolder.h"
#include "sysex/SysExTestSupport.h"

namespace trelvo::cli {
namespace {

namespace fs = std::filesystem;
using test::asText;

class SysExCommand : public testing::Test {
protected:
    int run(std::vector<std::string> args) {
        CliContext context{
            ProgramPaths(folder.path() / "prog", folder.path() / "user",
                         [](const fs::path&) { return true; }),
            [](std::string_view) -> std::optional<std::string> { return std::nullopt; },
            std::move(args),
            out,
            err,
        };
        return runSysExCommand(context);
    }
    // Parsing throws on empty or broken text, so a run that printed no JSON fails here; the
    // comparison ignores spacing and key order.
    nlohmann::json printed() const { return nlohmann::json::parse(out.str()); }

    test::TemporaryFolder folder;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(SysExCommand, PrintsTheMessagesWithNamesAndUpperCaseHex) {
    // The 7E has a letter digit, so lower-case output would show as "7e" and fail.
    const fs::path file =
        folder.write("Bank 1.syx", asText({0xF0, 0x41, 0x10, 0xF7, 0xF0, 0x7e, 0xF7}));
    EXPECT_EQ(run({file.string()}), 0);
    EXPECT_EQ(printed(), nlohmann::json::parse(R"({
        "messages": [{"name": "Bank 1.syx 1", "bytes": "F0 41 10 F7"},
                     {"name": "Bank 1.syx 2", "bytes": "F0 7E F7"}],
        "shown": []})"));
    EXPECT_EQ(err.str(), "");
}

TEST_F(SysExCommand, AMalformedFileStillSucceedsAndShowsTheError) {
    // The second message has no F7: it is left out, while the complete first one is still listed.
    const fs::path file = folder.write("cut.syx", asText({0xF0, 0x01, 0xF7, 0xF0, 0x02}));
    EXPECT_EQ(run({file.string()}), 0);
    EXPECT_EQ(printed(), nlohmann::json::parse(R"({
        "messages": [{"name": "cut.syx 1", "bytes": "F0 01 F7"}],
        "shown": ["Error in SysEx file"]})"));
}

TEST_F(SysExCommand, AFileNameThatIsNotUtf8StillGivesJson) {
    // FF can't occur in UTF-8; as Latin-1 it is U+00FF, which UTF-8 writes as C3 BF.
    const fs::path file = folder.write("dump\xFF.syx", asText({0xF0, 0xF7}));
    EXPECT_EQ(run({file.string()}), 0);
    // Bytes that are not UTF-8 come out as their Latin-1 characters.
    EXPECT_EQ(printed()["messages"][0]["name"], "dump\xC3\xBF.syx 1");
}

TEST_F(SysExCommand, AFileThatCantBeReadFailsWithStatusOne) {
    EXPECT_EQ(run({(folder / "missing.syx").string()}), 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("missing.syx"), std::string::npos);
}

TEST_F(SysExCommand, NeedsExactlyOneFile) {
    // A wrong argument count gives 2, apart from the 1 of an unreadable file.
    EXPECT_EQ(run({}), 2);
    EXPECT_EQ(run({"a.syx", "b.syx"}), 2);
    EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace trelvo::cli
