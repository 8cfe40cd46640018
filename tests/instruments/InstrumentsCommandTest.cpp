/*
 * Runs the instruments command inside the test process and checks the JSON it prints. The fixture
 * keeps a temporary folder and two string streams; run() hands the streams to the command through
 * a CliContext, and printed() parses what landed in the output stream. The tests cover files
 * written on the spot, a folder without files, a surplus argument and the General MIDI files of
 * the source tree.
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

namespace trelvo::cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class InstrumentsCommand : public testing::Test {
protected:
    // The lookup callback answers nullopt for every name and the user folder lies under the
    // temporary folder, so the settings of the machine stay out of the result. Returns the
    // command's exit code.
    int run(const fs::path& programDir, std::vector<std::string> args = {}) {
        CliContext context{
            ProgramPaths(programDir, folder / "user", [](const fs::path&) { return true; }),
            [](std::string_view) -> std::optional<std::string> { return std::nullopt; },
            std::move(args),
            out,
            err,
        };
        return runInstrumentsCommand(context);
    }
    // The stream is not cleared between runs and the parser takes a single document, so a test can
    // call run() only once before this. On empty output json::parse throws.
    json printed() const { return json::parse(out.str()); }

    test::TemporaryFolder folder;
    std::ostringstream out;
    std::ostringstream err;
};

TEST_F(InstrumentsCommand, PrintsEveryInstrumentWithBanksAndNamedControllers) {
    folder.write("prog/System/Instruments/GM.controller",
                 "TRELVO INSTRUMENT CONTROLLER\n7 Volume\n10+ Pan\n64- Sustain\n");
    // The file counts channels from 1 and the output from 0: "#CHANNELS 2 3" is expected as
    // channels 1 to 2. Bank numbers 1 and 2 and program 5 come out unchanged, after the program's
    // name.
    folder.write("prog/System/Instruments/Synth",
                 "TRELVO INSTRUMENT\n#CHANNELS 2 3\n#BANK0 1\n#BANK32 2\n*Leads\n#PROGRAM 5\n"
                 "Saw \xff\n");
    folder.write("prog/System/Instruments/Synth.controller",
                 "TRELVO INSTRUMENT CONTROLLER\n74 Cutoff\n");

    ASSERT_EQ(run(folder / "prog"), 0);
    EXPECT_EQ(err.str(), "");
    const json list = printed();
    ASSERT_EQ(list.size(), 2u);

    const json& standard = list[0];
    EXPECT_EQ(standard["name"], "???");
    ASSERT_EQ(standard["banks"].size(), 1u);
    EXPECT_EQ(standard["banks"][0]["name"], "Standard");
    EXPECT_EQ(standard["banks"][0]["first_channel"], 0);
    EXPECT_EQ(standard["banks"][0]["last_channel"], 15);
    ASSERT_EQ(standard["banks"][0]["programs"].size(), 128u);
    EXPECT_EQ(standard["banks"][0]["programs"][127],
              json::parse(R"(["Program 127", -1, -1, 127])"));
    // The mark behind the number decides the kind: none gives "plain", + gives "centred" and -
    // gives "switch".
    EXPECT_EQ(standard["controllers"],
              json::parse(R"([[7, "Volume", "plain"], [10, "Pan", "centred"],
                              [64, "Sustain", "switch"]])"));

    // Bytes that are no UTF-8 come out replaced, not as broken JSON.
    EXPECT_EQ(list[1], json::parse(R"({"name": "Synth",
        "banks": [{"name": "Leads", "first_channel": 1, "last_channel": 2,
                   "programs": [["Saw \ufffd", 1, 2, 5]]}],
        "controllers": [[74, "Cutoff", "plain"]]})"));
}

TEST_F(InstrumentsCommand, WithoutAnyFilesOnlyTheDefaultInstrument) {
    // The folder is never created; that is no error, and the default instrument is still listed.
    ASSERT_EQ(run(folder / "nowhere"), 0);
    const json list = printed();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["name"], "???");
    EXPECT_EQ(list[0]["controllers"], json::array());
}

TEST_F(InstrumentsCommand, ExtraArgumentIsAUsageError) {
    EXPECT_EQ(run(folder / "prog", {"more"}), 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_NE(err.str().find("more"), std::string::npos);
}

TEST_F(InstrumentsCommand, ShippedGeneralMidiFiles) {
    // The command looks for System/Instruments below the program folder, so it needs the parent of
    // the System folder.
    ASSERT_EQ(run(fs::path(TRELVO_SOURCE_SYSTEM_DIR).parent_path()), 0);
    const json list = printed();
    ASSERT_EQ(list.size(), 2u);
    const json& gm = list[1];
    EXPECT_EQ(gm["name"], "General MIDI");
    ASSERT_EQ(gm["banks"].size(), 1u);
    const json& bank = gm["banks"][0];
    EXPECT_EQ(bank["first_channel"], 0);
    EXPECT_EQ(bank["last_channel"], 15);
    const json& programs = bank["programs"];
    ASSERT_EQ(programs.size(), 128u);
    for (std::size_t i = 0; i < programs.size(); ++i) {
        EXPECT_EQ(programs[i][1], -1);
        EXPECT_EQ(programs[i][2], -1);
        EXPECT_EQ(programs[i][3], i);
    }
    // Programs are counted from 0: General MIDI's program 1 is number 0.
    EXPECT_EQ(programs[0][0], "Acoustic Grand Piano");
    EXPECT_EQ(programs[40][0], "Violin");
    EXPECT_EQ(programs[127][0], "Gunshot");

    // Both instruments use GM.controller.
    EXPECT_EQ(gm["controllers"], list[0]["controllers"]);
    // "unnamed" is this lambda's own answer for a number that is absent from the list.
    auto kindOf = [&](int number) -> std::string {
        for (const json& controller : gm["controllers"])
            if (controller[0] == number) return controller[2];
        return "unnamed";
    };
    EXPECT_EQ(kindOf(7), "plain");
    EXPECT_EQ(kindOf(8), "centred");
    EXPECT_EQ(kindOf(10), "centred");
    for (int pedal = 64; pedal <= 69; ++pedal)
        EXPECT_EQ(kindOf(pedal), "switch") << pedal;
    EXPECT_EQ(kindOf(3), "unnamed");
}

}  // namespace
}  // namespace trelvo::cli
