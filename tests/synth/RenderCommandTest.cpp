/*
 * Runs the render command inside the test process and judges it by its exit status, its error text
 * and the samples of the WAV file it writes. drumSong() turns hit and tempo ticks into the bytes
 * of a MIDI file, the fixture stores them in its temporary folder, run() hands the arguments to
 * runCli(), and readWav() and onsets() turn the result back into hit positions. Expected times
 * follow from 256 ticks per quarter: at 120 bpm 512 ticks last a second, at 60 bpm 256 do.
 * Successful renders need the SoundFont installed at kSoundFont.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliMain.h"
#include "support/TemporaryFolder.h"
#include "synth/WavSamples.h"

namespace trelvo {
namespace {

constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr int kRate = 48000;

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// A format-0 file at 256 ticks per quarter: drum hits (channel 10) at the
// ticks, each 16 ticks long, and tempo changes (ticks, bpm).
std::string drumSong(const std::vector<std::uint32_t>& hits,
                     const std::vector<std::pair<std::uint32_t, int>>& tempos, int key = 37) {
    struct Event {
        std::uint32_t tick;
        std::string bytes;
    };
    std::vector<Event> events;
    for (const auto& [tick, bpm] : tempos) {
        // A MIDI tempo is microseconds per quarter in three bytes, highest first: 120 bpm gives
        // 500000, stored as 07 A1 20. The division drops the fraction, so 97 bpm becomes 618556.
        const auto perQuarter = static_cast<std::uint32_t>(60000000 / bpm);
        events.push_back(
            {tick, std::string("\xFF\x51\x03", 3) + static_cast<char>(perQuarter >> 16) +
                       static_cast<char>(perQuarter >> 8) + static_cast<char>(perQuarter)});
    }
    for (std::uint32_t tick : hits) {
        // The low half of the status byte counts channels from 0, so 9 is channel 10; the note-on
        // has velocity 100.
        events.push_back({tick, {'\x99', static_cast<char>(key), '\x64'}});
        events.push_back({tick + 16, {'\x89', static_cast<char>(key), '\x00'}});
    }
    // Stable, because tempos were added first: a tempo change stays ahead of a hit on the same
    // tick. The sort also puts note-offs in their place among later hits.
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& a, const Event& b) { return a.tick < b.tick; });
    std::string track;
    std::uint32_t last = 0;
    for (const Event& event : events) {
        std::uint32_t delta = event.tick - last;
        last = event.tick;
        std::string groups;
        // Writes the delta as a variable-length number, lowest seven bits first but each group
        // inserted in front; all but the final byte carry the top bit. A delta of 256 gives 00,
        // then 82 before it, so 82 00. The loop runs at least once because a delta of 0 still
        // needs its byte.
        do {
            groups.insert(groups.begin(),
                          static_cast<char>((delta & 0x7F) | (groups.empty() ? 0 : 0x80)));
            delta >>= 7;
        } while (delta != 0);
        track += groups + event.bytes;
    }
    // End of track, with a delta of 0 before it. The length is given because the literal holds
    // zero bytes, which would otherwise cut it short.
    track += std::string("\x00\xFF\x2F\x00", 4);
    auto big32 = [](std::size_t value) {
        return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    };
    // The six header bytes are three 16-bit numbers: format 0, one track, 256 ticks per quarter.
    // The track's size goes in front of it, so the track must be complete by now.
    return "MThd" + big32(6) + std::string("\x00\x00\x00\x01\x01\x00", 6) + "MTrk" +
           big32(track.size()) + track;
}

class RenderCommandTest : public ::testing::Test {
protected:
    Outcome run(std::vector<std::string> words) {
        // The caller's words follow "render", so a test lists just the command's own arguments;
        // the program folder is the test's own.
        words.insert(words.begin(), {"--progdir", folder_.path().string(), "render"});
        // Answers that no variable is set, so settings of the machine running the test don't reach
        // the command through this lookup.
        const EnvironmentLookup environment = [](std::string_view) -> std::optional<std::string> {
            return std::nullopt;
        };
        std::ostringstream out;
        std::ostringstream err;
        const int status = cli::runCli(words, environment, out, err);
        return {status, out.str(), err.str()};
    }
    std::string path(const char* name) const { return (folder_ / name).string(); }
    std::string write(const char* name, const std::string& content) {
        return folder_.write(name, content).string();
    }

    // GoogleTest builds a new fixture for each test, so tests never see one another's files.
    test::TemporaryFolder folder_;
};

// 120 bpm to tick 1024 (2 s), then 60 bpm: hits at 0.5 s, 1.75 s, 2.5 s, 3.125 s.
TEST_F(RenderCommandTest, NotesSoundAtTheTimesOfTheTempoMapAndSilenceElsewhere) {
    // Past the tempo change a tick lasts twice as long: 1152 is 128 ticks after 1024, so 2 +
    // 128/256 = 2.5 s, and 1312 is 288 after it, so 2 + 288/256 = 3.125 s.
    const std::string song =
        write("song.mid", drumSong({256, 896, 1152, 1312}, {{0, 120}, {1024, 60}}));
    const std::string wav = path("song.wav");
    const Outcome outcome = run({song, wav, "--soundfont", kSoundFont});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const auto samples = test::readWav(wav);
    ASSERT_TRUE(samples);
    EXPECT_EQ(samples->rate, kRate);

    // Sound starts after a tenth of a second of silence only at the hits.
    const auto found = test::onsets(samples->left, 0.002F, kRate / 10);
    const double expected[] = {0.5, 1.75, 2.5, 3.125};
    // Must stop the test on a mismatch, since the loop below indexes expected by the number of
    // onsets found.
    ASSERT_EQ(found.size(), std::size(expected));
    for (std::size_t i = 0; i < found.size(); ++i)
        EXPECT_NEAR(static_cast<double>(found[i]) / kRate, expected[i], 0.001)
            << "hit " << i << " at frame " << found[i];
    // Nothing at all before the first hit's block.
    for (std::size_t i = 0; i < kRate / 2 - 32; ++i)
        ASSERT_EQ(samples->left[i], 0.0F) << "frame " << i;
    // The file ends once the last hit has died away.
    EXPECT_LT(samples->left.size(), static_cast<std::size_t>(kRate * 8));
    EXPECT_LT(std::fabs(samples->left.back()), 0.002F);
}

TEST_F(RenderCommandTest, TheRangeAndTheRateChooseWhatIsRendered) {
    // One hit lies before the range, one inside it and one after it, so ignoring either bound
    // would give a second onset.
    const std::string song = write("song.mid", drumSong({256, 768, 1280}, {{0, 120}}));
    const std::string wav = path("part.wav");
    // From tick 512 (1 s) to 1024: only the hit at 768 sounds, 0.5 s in.
    const Outcome outcome = run(
        {song, wav, "--soundfont", kSoundFont, "--from=512", "--to", "1024", "--rate", "44100"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const auto samples = test::readWav(wav);
    ASSERT_TRUE(samples);
    EXPECT_EQ(samples->rate, 44100);
    // A tenth of a second at this file's rate; kRate / 10 would be too long a gap here.
    const auto found = test::onsets(samples->left, 0.002F, 4410);
    ASSERT_EQ(found.size(), 1U);
    EXPECT_NEAR(static_cast<double>(found[0]) / 44100, 0.5, 0.001);
}

TEST_F(RenderCommandTest, TheSameSongTwiceGivesTheSameFile) {
    const std::string song = write("song.mid", drumSong({0, 100, 350, 777}, {{0, 140}, {300, 97}}));
    ASSERT_EQ(run({song, path("a.wav"), "--soundfont", kSoundFont}).status, 0);
    ASSERT_EQ(run({song, path("b.wav"), "--soundfont", kSoundFont}).status, 0);
    const auto a = test::readWav(path("a.wav"));
    const auto b = test::readWav(path("b.wav"));
    ASSERT_TRUE(a && b);
    // Two empty renders would be equal too, so there must be samples to compare.
    EXPECT_GT(a->left.size(), 0U);
    // An exact comparison of the left channel, with no tolerance.
    EXPECT_TRUE(a->left == b->left);
}

TEST_F(RenderCommandTest, FailuresLeaveNoFile) {
    const std::string song = write("song.mid", drumSong({0}, {{0, 120}}));
    const std::string missingFont = path("none.sf2");
    const std::string notAFont = write("junk.sf2", "not a SoundFont");
    // One failing call: the words after "render", the exit status and a piece of the error text.
    // Status 1 stands for trouble with the files named, 2 for arguments that are refused.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string printed;
    };
    const std::string wav = path("out.wav");
    const Case cases[] = {
        {{song, wav, "--soundfont", missingFont},
         1,
         "SoundFont \"" + missingFont + "\" does not exist"},
        {{song, wav, "--soundfont", notAFont}, 1, "\"" + notAFont + "\" is no SoundFont"},
        {{path("missing.mid"), wav, "--soundfont", kSoundFont}, 1, "cannot read"},
        {{song, path("no/such/folder/out.wav"), "--soundfont", kSoundFont}, 1, "cannot write"},
        {{song, path("out.mp3")}, 2, "needs the extension .wav"},
        {{song}, 2, "usage: trelvo-cli render"},
        {{song, wav, "--rate", "100"}, 2, "--rate needs a sample rate"},
        {{song, wav, "--from", "-3"}, 2, "--from needs a tick"},
        {{song, wav, "--from", "50", "--to", "50"}, 2, "--to must lie after --from"},
        {{song, wav, "--bogus"}, 2, "unexpected '--bogus'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_NE(outcome.err.find(c.printed), std::string::npos) << outcome.err;
        // The cases share one folder, so a file left by one of them would also fail those after
        // it.
        EXPECT_FALSE(std::filesystem::exists(wav));
    }
    // Nothing but the inputs is left in the folder, and an older file that
    // a failed render would have replaced stays as it was.
    const std::string older = write("older.wav", "an older render");
    EXPECT_EQ(run({path("missing.mid"), older, "--soundfont", kSoundFont}).status, 1);
    // The three are song.mid, junk.sf2 and older.wav. Folders directly inside count as well, so
    // creating "no" for the unwritable path would show up here.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_.path()))
        ++files;
    EXPECT_EQ(files, 3U);
    std::ifstream kept(older);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "an older render");
}

}  // namespace
}  // namespace trelvo
