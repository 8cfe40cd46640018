/*
 * Runs the command line program in-process through cli::runCli and checks exit status, output and
 * error text for dump, convert and edit. Input files are written into a temporary folder, some
 * from MIDI bytes spelled out here and some by saving a Project. Dump output is parsed as JSON and
 * compared by key, so its layout does not matter. Reports about a loaded file are expected in the
 * dump's "messages" array, but on the error stream for convert and edit.
 */
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/CliMain.h"
#include "cli/JsonText.h"
#include "files/ProjectFile.h"
#include "project/Project.h"
#include "support/TemporaryFolder.h"

namespace trelvo {
namespace {

// A format-1 file: a conductor track with the song's name and a tempo, and
// one track with a note from 0 to 384.
const std::string kSmallSmf(
    "MThd\0\0\0\6\0\1\0\2\1\0"
    "MTrk\0\0\0\23\0\377\3\4Song\0\377\121\3\7\241\40\0\377\57\0"
    "MTrk\0\0\0\16\0\220\74\144\203\0\200\74\0\0\377\57\0",
    14 + 8 + 19 + 8 + 14);

// What one run left behind; the tests stream err into their failure messages to show why a command
// failed.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Every environment variable looks unset to the program, so the language of the machine running
// the tests cannot change the expected English texts.
Outcome run(const std::vector<std::string>& words) {
    EnvironmentLookup environment = [](std::string_view) -> std::optional<std::string> {
        return {};
    };
    std::ostringstream out, err;
    const int status = cli::runCli(words, environment, out, err);
    return {status, out.str(), err.str()};
}

TEST(DumpCommandTest, PrintsTheImportedSongWithTheKeysScriptsUse) {
    test::TemporaryFolder folder;
    const auto file = folder.write("song.mid", kSmallSmf);
    const Outcome outcome = run({"dump", file.string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const auto dump = nlohmann::json::parse(outcome.out);
    // Only the presence of these keys is checked; a dump with further keys still passes.
    for (const char* key :
         {"name",       "track_count", "song_length", "active_track",   "smpte_start",
          "frame_rate", "loop",        "markers",     "tracks",         "sysex",
          "outputs",    "inputs",      "mixer",       "transformers",   "automation",
          "metronome",  "view",        "editor_view", "sync_connected", "sampler_project",
          "messages"}) {
        EXPECT_TRUE(dump.contains(key)) << key;
    }
    bool foundNote = false;
    for (const auto& track : dump["tracks"]) {
        for (const auto& sequence : track["sequences"]) {
            // Each event is tick, status, and two data bytes: 144 (0x90) starts note 60 with
            // velocity 100 at tick 0, and 128 (0x80) ends it at 384. The file stores that distance
            // as the bytes 0x83 0x00, which is 3 * 128 + 0. The whole list must match, so an
            // additional event in the sequence would fail it.
            if (sequence["events"] == nlohmann::json::parse("[[0,144,60,100],[384,128,60,0]]"))
                foundNote = true;
        }
    }
    EXPECT_TRUE(foundNote) << outcome.out;
}

TEST(DumpCommandTest, UnreadableFilesAndWrongWords) {
    test::TemporaryFolder folder;
    const auto notSong = folder.write("notes.txt", "hello");
    struct Case {
        std::vector<std::string> words;
        int status;
    };
    // Status 2 stands for a command that is wrong as written, 1 for a file that could not be
    // handled. The conversion of notes.txt to out.txt expects 2 although the input is no song
    // either, so the output name has to be judged before a failed load can decide the status.
    const Case cases[] = {
        {{"dump"}, 2},
        {{"dump", (folder / "missing.trelvo").string()}, 1},
        {{"dump", notSong.string()}, 1},
        {{"convert", notSong.string()}, 2},
        {{"convert", notSong.string(), (folder / "out.txt").string()}, 2},
        {{"convert", (folder / "missing.mid").string(), (folder / "out.trelvo").string()}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.words).status, c.status) << ::testing::PrintToString(c.words);
}

TEST(ConvertCommandTest, RoundTripsThroughAProjectFileAndBack) {
    test::TemporaryFolder folder;
    const auto midi = folder.write("song.mid", kSmallSmf);
    const auto project = folder / "song.trelvo";
    const auto again = folder / "again.mid";
    ASSERT_EQ(run({"convert", midi.string(), project.string()}).status, 0);
    ASSERT_EQ(run({"convert", project.string(), again.string()}).status, 0);
    // Collects the note events of all tracks into one flat array, in track and sequence order, so
    // the comparison does not depend on how they are divided into sequences.
    auto events = [&](const std::filesystem::path& file) {
        nlohmann::json all = nlohmann::json::array();
        const auto dump = nlohmann::json::parse(run({"dump", file.string()}).out);
        for (const auto& track : dump["tracks"]) {
            // Export also writes the mix of the track's channel: the notes are what must survive.
            for (const auto& sequence : track["sequences"]) {
                for (const auto& event : sequence["events"]) {
                    // The mask removes the channel from the status byte: 0x93 becomes 0x90, a
                    // note-on for any channel.
                    const int kind = event[1].get<int>() & 0xF0;
                    if (kind == 0x80 || kind == 0x90) all.push_back(event);
                }
            }
        }
        return all;
    };
    // Comparing neighbours in the chain tells which half broke: the first line covers import and
    // project file, the second the export and its re-import.
    EXPECT_EQ(events(midi), events(project));
    EXPECT_EQ(events(project), events(again));
}

// The internal router lists no clusters but the built-in synth: every other
// port name a file gives is missing there.
TEST(PortCheckTest, DumpConvertAndEditShowTheForeignConfigurationOncePerLoad) {
    // One Project is changed step by step and saved after each stage: with its default ports, with
    // the built-in synth on output 0, and with three names that the internal router does not list.
    test::TemporaryFolder folder;
    Project song;
    const auto plain = folder / "plain.trelvo";
    ASSERT_TRUE(saveProject(song, plain));
    song.ports.output(0).clusterName.assign("out.trelvo-synth");
    const auto onSynth = folder / "synth.trelvo";
    ASSERT_TRUE(saveProject(song, onSynth));
    song.ports.output(0).clusterName.assign("out.synth:in");
    song.ports.output(1).clusterName.assign("out.other:in");
    song.ports.input(0).clusterName.assign("in.keys:out");
    const auto named = folder / "named.trelvo";
    ASSERT_TRUE(saveProject(song, named));
    const std::string foreign =
        "This project was created in another midi configuration.\nPlease adjust port settings.";

    auto dumped = [&](const std::filesystem::path& file) {
        // The internal router is chosen explicitly, so the result does not depend on the MIDI
        // ports of the machine.
        const Outcome outcome = run({"--midi", "internal", "dump", file.string()});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return nlohmann::json::parse(outcome.out);
    };
    EXPECT_EQ(dumped(plain)["messages"], nlohmann::json::array());
    EXPECT_EQ(dumped(onSynth)["messages"], nlohmann::json::array());
    const auto dump = dumped(named);
    // Three ports are missing, two outputs and one input, yet a single message is expected.
    EXPECT_EQ(dump["messages"], nlohmann::json::array({foreign}));
    EXPECT_EQ(dump["outputs"][1]["cluster"], "out.other:in");  // taken all the same

    const auto out = folder / "out.trelvo";
    const auto script = folder.write("script.edit", "");
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"convert", named.string(), out.string()},
          std::vector<std::string>{"edit", named.string(), out.string(), script.string()}}) {
        // The option goes in front of the command word, as in the dump calls above.
        std::vector<std::string> words = {"--midi", "internal"};
        words.insert(words.end(), command.begin(), command.end());
        const Outcome outcome = run(words);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        // Compared as a whole, so a second report or any other line on the error stream fails the
        // test.
        EXPECT_EQ(outcome.err, foreign + "\n") << command[0];
    }
}

TEST(ConvertCommandTest, AFolderThatDoesNotExistFailsAndIsNotMade) {
    test::TemporaryFolder folder;
    const auto midi = folder.write("song.mid", kSmallSmf);
    struct Case {
        const char* out;
        const char* shown;
    };
    // The extension selects the writer, and the two word their failures differently: the project
    // file names the system's reason, the MIDI export does not.
    const Case cases[] = {
        {"typo/dir/x.trelvo", "Could not save project: No such file or directory\n"},
        {"typo/dir/x.mid", "Could not save file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        const Outcome outcome = run({"convert", midi.string(), (folder / c.out).string()});
        EXPECT_EQ(outcome.status, 1);
        // A position of 0 means that the error text begins with the expected words; more may
        // follow.
        EXPECT_EQ(outcome.err.find(c.shown), 0u) << outcome.err;
        // Looks for the outermost missing folder, which would exist even if only part of the path
        // had been made.
        EXPECT_FALSE(std::filesystem::exists(folder / "typo"));
    }
}

// A file of 130 track chunks after its conductor: two have no track.
std::string fileOfTooManyTracks() {
    // The octal \203 in the header is 131, the conductor plus 130 tracks. The lengths are passed
    // explicitly because the literals contain zero bytes, at which a plain C string would end: 14
    // for the header chunk and 12 for the conductor.
    std::string file(
        "MThd\0\0\0\6\0\1\0\203\1\0"
        "MTrk\0\0\0\4\0\377\57\0",
        14 + 12);
    for (int t = 0; t < 130; ++t)
        file += std::string("MTrk\0\0\0\10\0\220\74\144\0\377\57\0", 16);
    return file;
}

TEST(DumpCommandTest, WhatTheImportLeftOutIsReportedInTheUsersLanguage) {
    test::TemporaryFolder folder;
    const auto midi = folder.write("many.mid", fileOfTooManyTracks());
    // 130 tracks less the 128 that fit leaves 2. Each of those holds one note-on, and 2 events in
    // total means that the end-of-track events are not counted.
    const std::string english =
        "A song holds at most 128 tracks:\n2 track chunks of the file were left out, with 2 events";

    const Outcome dumped = run({"dump", midi.string()});
    ASSERT_EQ(dumped.status, 0) << dumped.err;
    const auto dump = nlohmann::json::parse(dumped.out);
    EXPECT_EQ(dump["messages"], nlohmann::json::array({english}));
    EXPECT_EQ(dump["track_count"], 128);

    const Outcome converted = run({"convert", midi.string(), (folder / "out.mid").string()});
    // Leaving tracks out is reported but is no failure, so the status stays 0.
    EXPECT_EQ(converted.status, 0);
    EXPECT_EQ(converted.err, english + "\n");

    std::ostringstream out, err;
    // run() hides the environment, so this part calls runCli itself with a lookup that answers
    // LANG alone.
    const EnvironmentLookup german = [](std::string_view name) -> std::optional<std::string> {
        if (name == "LANG") return "de_DE.UTF-8";
        return {};
    };
    // The program folder is the one that contains the System folder, hence the parent path.
    const std::filesystem::path progdir =
        std::filesystem::path(TRELVO_SOURCE_SYSTEM_DIR).parent_path();
    ASSERT_EQ(cli::runCli({"--progdir", progdir.string(), "dump", midi.string()}, german, out, err),
              0);
    EXPECT_EQ(nlohmann::json::parse(out.str())["messages"],
              nlohmann::json::array({"Ein Song hat höchstens 128 Spuren:\n2 Spur-Chunks der Datei "
                                     "wurden mit 2 Events ausgelassen"}));
}

TEST(JsonTextTest, ValidUtf8StaysAndOtherBytesAreLatin1) {
    EXPECT_EQ(cli::jsonText("Grüße"), "Grüße");
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the e would be read as part of \xDF.
    EXPECT_EQ(cli::jsonText("Gr\xFC\xDF"
                            "e"),
              "Grüße");                            // Latin-1 bytes
    // 0xC3 announces a two-byte sequence, but nothing follows. Taken as Latin-1 it is U+00C3,
    // whose UTF-8 form is C3 83.
    EXPECT_EQ(cli::jsonText("\xC3"), "\xC3\x83");  // a cut sequence: its byte as Latin-1
    // Two upper-case digits for each byte, with a leading zero for 0x0A and single spaces between
    // them.
    EXPECT_EQ(cli::hexBytes(std::vector<std::uint8_t>{0xF0, 0x0A, 0xF7}), "F0 0A F7");
}

}  // namespace
}  // namespace trelvo
