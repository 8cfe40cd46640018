/*
 * Runs the play and record commands in process and checks their exit status, error text and
 * running time. The fixture's run method puts the program folder and the internal router in front
 * of a test's words and returns status and both streams as an Outcome; songs and broken files come
 * from its temporary folder. Bad arguments are expected to give status 2, an unreadable song 1 and
 * a finished playback 0. The playback tests measure real time, so they last as long as the music
 * or the seconds they ask for.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliMain.h"
#include "support/SmallSmf.h"
#include "support/TemporaryFolder.h"

namespace trelvo {
namespace {

using namespace std::chrono_literals;
using test::smfOff;
using test::smfOn;

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// trelvo-cli on the internal router: no MIDI server is needed or reached.
class PlayCommandTest : public ::testing::Test {
protected:
    Outcome run(std::vector<std::string> words) {
        // These options go before the command word, so {"play", file} becomes --progdir DIR --midi
        // internal play FILE. The words come in by value, which leaves the caller's list
        // unchanged.
        words.insert(words.begin(), {"--progdir", folder_.path().string(), "--midi", "internal"});
        // The lookup finds no variable, so the shell that starts the tests cannot change a result.
        const EnvironmentLookup environment = [](std::string_view) -> std::optional<std::string> {
            return std::nullopt;
        };
        std::ostringstream out;
        std::ostringstream err;
        const int status = cli::runCli(words, environment, out, err);
        return {status, out.str(), err.str()};
    }

    // The file name is fixed, so a test works with one song at a time.
    std::string song(const std::vector<test::SmfNote>& notes) {
        return folder_.write("song.mid", test::smallSmf(notes)).string();
    }

    test::TemporaryFolder folder_;
};

TEST_F(PlayCommandTest, ArgumentErrorsExitWithStatus2) {
    const std::string file = song({smfOn(0, 60), smfOff(10, 60)});
    struct Case {
        std::vector<std::string> args;
        const char* printed;
    };
    // The rows cover a missing value, one of the wrong form and one out of range. In
    // --port=x=out.synth:in the first "=" ends the option name, which leaves x=out.synth:in, and x
    // is no port number. "nan" can be read as a floating-point number but is not above 0.
    const Case cases[] = {
        {{}, "usage: trelvo-cli play FILE"},
        {{file, file}, "usage: trelvo-cli play FILE"},
        {{"--bogus", file}, "usage: trelvo-cli play FILE"},
        {{file, "-x"}, "unexpected '-x'"},
        {{file, "--port"}, "--port needs N=CLUSTER"},
        {{file, "--port", "0"}, "--port needs N=CLUSTER"},
        {{file, "--port", "0="}, "--port needs N=CLUSTER"},
        {{file, "--port", "16=out.synth:in"}, "--port needs N=CLUSTER"},
        {{file, "--port", "-1=out.synth:in"}, "--port needs N=CLUSTER"},
        {{file, "--port=x=out.synth:in"}, "--port needs N=CLUSTER"},
        {{file, "--from", "-1"}, "--from needs a tick"},
        {{file, "--from", "12ab"}, "--from needs a tick"},
        {{file, "--from"}, "--from needs a tick"},
        {{file, "--seconds", "0"}, "--seconds needs a number above 0"},
        {{file, "--seconds", "nan"}, "--seconds needs a number above 0"},
        {{file, "--seconds=-2"}, "--seconds needs a number above 0"},
        // Only the option's own name, alone or with "=", is the option.
        {{file, "--ports", "0=out.synth:in"}, "unexpected '--ports'"},
        {{file, "--inputs=0=in.keys"}, "unexpected '--inputs=0=in.keys'"},
        {{file, "--portal"}, "unexpected '--portal'"},
        {{file, "--fromage", "3"}, "unexpected '--fromage'"},
        {{file, "--seconds2"}, "unexpected '--seconds2'"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = {"play"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        // The trace names the words of the failing row, since all rows share the same checks.
        SCOPED_TRACE(::testing::PrintToString(words));
        const Outcome outcome = run(words);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_NE(outcome.err.find(c.printed), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.out, "");
    }
}

TEST_F(PlayCommandTest, RecordTakesOnlyItsOwnOptionNames) {
    const std::string out = (folder_ / "take.trelvo").string();
    // Each word is an option name with letters added, so a match by prefix would take it. The "1"
    // behind it would then serve as its value.
    for (const char* word : {"--projects", "--tracks", "--ports", "--inputs", "--secondsx"}) {
        SCOPED_TRACE(word);
        const Outcome outcome = run({"record", out, word, "1"});
        EXPECT_EQ(outcome.status, 2);
        EXPECT_NE(outcome.err.find(std::string("unexpected '") + word + "'"), std::string::npos)
            << outcome.err;
    }
    // Holds for all runs above: a refused command line must not leave a take behind.
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(PlayCommandTest, AFileThatIsNoSongExitsWithStatus1) {
    const std::string missing = (folder_ / "missing.mid").string();
    const std::string junk = folder_.write("junk.mid", "this is no MIDI file").string();
    const std::string damaged = folder_.write("damaged.trelvo", "TRELVO?").string();
    for (const std::string& file : {missing, junk, damaged}) {
        SCOPED_TRACE(file);
        // The port is valid here, so the status can only come from reading the file: one that is
        // absent, one without MIDI content and one with a bad project header.
        const Outcome outcome = run({"play", file, "--port", "0=out.synth:in"});
        EXPECT_EQ(outcome.status, 1);
        EXPECT_NE(outcome.err.find("cannot read '" + file + "'"), std::string::npos) << outcome.err;
    }
}

TEST_F(PlayCommandTest, ASongPlaysToItsEndAndExits) {
    // 384 ticks at 120 bpm: three quarters of a second.
    const std::string file = song({smfOn(0, 60), smfOff(200, 60), smfOn(300, 62), smfOff(384, 62)});
    const auto started = std::chrono::steady_clock::now();
    const Outcome outcome = run({"play", file, "--port", "0=out.synth:in"});
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The lower bound shows that the song was not cut short. The upper one is wide to leave room
    // for a slow machine.
    EXPECT_GE(took, 750ms);
    EXPECT_LT(took, 10s);
}

TEST_F(PlayCommandTest, ALoopPlaysOnUntilTheSecondsAreOver) {
    // The song has only 100 ticks, so a run of 1.2 seconds needs the loop. The options use the "="
    // form here, while the test above passes the port as a separate word.
    const std::string file = song({smfOn(0, 60), smfOff(100, 60)});
    const auto started = std::chrono::steady_clock::now();
    const Outcome outcome =
        run({"play", file, "--port=0=out.synth:in", "--loop", "--seconds=1.2", "--from=10"});
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_GE(took, 1200ms);
    EXPECT_LT(took, 10s);
}

}  // namespace
}  // namespace trelvo
