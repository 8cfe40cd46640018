/*
 * Runs edit scripts over small saved songs and checks what they leave behind: sequence spans,
 * marks, loop, tracks, markers and automation. Each test saves a song into a temporary folder, and
 * runEdit hands back the exit status, the error text and the resulting song as JSON. The lines of
 * one script share its state (marks, active track, edit position, queued answers), so their order
 * matters. Nothing passes from one run to the next, because each starts again from the saved file.
 * The status is asserted before the song is read.
 */
#include <gtest/gtest.h>

#include "cli/EditTestScript.h"
#include "support/SongBuilder.h"

namespace trelvo {
namespace {

using nlohmann::json;
using test::controller;
using test::noteOff;
using test::noteOn;
using test::runEdit;
using test::saveSong;
using test::TemporaryFolder;

// Track 0: one sequence 0..2048 with events at 0, 300 and 1100. Track 1: a
// note 0..512 in 0..1024, and 2048..3072. Track 2: 768..2048, a controller
// at 300.
void threeTracks(Project& project) {
    // The count has to cover every track filled below, as arrangement() walks only track_count
    // tracks.
    project.trackCount = 3;
    test::addSequence(project, 0, 0, 2048,
                      {controller(0, 7, 1), controller(300, 7, 2), controller(1100, 7, 3)});
    test::addSequence(project, 1, 0, 1024, {noteOn(0, 60), noteOff(512, 60)});
    test::addSequence(project, 1, 2048, 3072, {controller(0, 1, 1)});
    // Event positions count from the start of their sequence: 300 in a sequence starting at 768
    // lies at 1068 in the song.
    test::addSequence(project, 2, 768, 2048, {controller(300, 7, 9)});
}

// What the arrange window shows of a dump.
json arrangement(const json& song) {
    // Pairs that start with a string make nlohmann build an object here, not an array of arrays.
    json view{{"spans", json::array()}, {"marked", json::array()}, {"loop", song["loop"]}};
    // Every track gets an entry, even one without sequences, so that the index in the view stays
    // the track number. Deleting track 2's only sequence therefore shows as a final [].
    for (int t = 0; t < song["track_count"].get<int>(); ++t) {
        view["spans"].push_back(test::spans(song, t));
        json marks = json::array();
        for (const auto& s : song["tracks"][static_cast<std::size_t>(t)]["sequences"])
            marks.push_back(s["marked"]);
        view["marked"].push_back(marks);
    }
    return view;
}

TEST(EditArrangeTest, SelectionAndSequenceCommands) {
    TemporaryFolder folder;
    const auto in = saveSong(folder, threeTracks);
    struct Case {
        const char* script;
        // One of the members arrangement() builds: spans, marked or loop.
        const char* key;
        // JSON text, compared as parsed values, so spacing is free. A span is [start,end]; an
        // alias has a third element, the track and index of its original, as in
        // [8192,10240,[0,0]].
        const char* expected;
        const char* shown = "";  // a text that must reach standard error
    };
    // Some results are not the plain sum of the arguments. Subdividing track 0 at 512 fits the
    // parts to their events: 0 and 300 give 0..512, 1100 gives 1024..1280. A note shortened at 256
    // leaves nothing behind the split, so no second part appears. The in-place commands leave the
    // new sequence marked and not its source, so the following move or resize spares the original.
    // A move stops at the borders: 5 tracks down from track 0 ends on track 2, and -100 from 0
    // stays at 0. The loop spans all marked sequences: 0..1024 and 768..2048 give 0..2048.
    const Case cases[] = {
        {"mark 0 0\nedit-position 1024\nsplit", "spans",
         "[[[0,512],[1024,2048]], [[0,1024],[2048,3072]], [[768,2048]]]"},
        // The note across the split position: the first button (Split) by default.
        {"mark 1 0\nedit-position 256\nsplit", "spans",
         "[[[0,2048]], [[0,256],[256,1024],[2048,3072]], [[768,2048]]]",
         "Notes are lying on split point"},
        {"mark 1 0\nedit-position 256\nanswer 2\nsplit", "spans",
         "[[[0,2048]], [[0,256],[2048,3072]], [[768,2048]]]", "-> Shorten"},
        {"active-sequence 0 0\nedit-position 512\nsubdivide", "spans",
         "[[[0,512],[1024,1280]], [[0,1024],[2048,3072]], [[768,2048]]]"},
        {"mark-track 1\nmerge", "spans", "[[[0,2048]], [[0,3072]], [[768,2048]]]"},
        {"mark 2 0\nquantize 8", "spans", "[[[0,2048]], [[0,1024],[2048,3072]], [[1024,2048]]]"},
        {"mark 0 0\ncopy\nedit-position 8192\npaste", "spans",
         "[[[0,2048],[8192,10240,[0,0]]], [[0,1024],[2048,3072]], [[768,2048]]]"},
        {"mark 0 0\ncopy\nmark 0 0\ndelete", "spans",
         "[[[0,2048]], [[0,1024],[2048,3072]], [[768,2048]]]", "cannot be deleted"},
        {"mark 1 1\nmark 2 0\ndelete", "spans", "[[[0,2048]], [[0,1024]], []]"},
        {"mark 0 0\nalias-in-place\nmove 1 4096\nalias-to-real", "spans",
         "[[[0,2048]], [[0,1024],[2048,3072],[4096,6144]], [[768,2048]]]"},
        {"mark 0 0\nalias-in-place\nmove 5 -100", "spans",
         "[[[0,2048]], [[0,1024],[2048,3072]], [[0,2048,[0,0]],[768,2048]]]"},
        {"mark 0 0\ncopy-in-place\nresize-start 256\nresize-end -512", "spans",
         "[[[0,2048],[256,1536]], [[0,1024],[2048,3072]], [[768,2048]]]"},
        {"mark 0 0\nnew-sequence 1 4100", "marked", "[[0], [0,0,1], [0]]"},
        {"mark-from 1500\nunmark 0 0\nmark-area 1 2 0 100", "marked", "[[0], [1,1], [1]]"},
        {"mark-all\nunmark-all\nmark 1 1", "marked", "[[0], [0,1], [0]]"},
        {"mark 1 0\nmark 2 0\nloop-around", "loop", R"({"start":0,"end":2048,"on":1})"},
    };
    for (const Case& c : cases) {
        const auto edited = runEdit(folder, in, c.script);
        // A failure here ends the whole test, later cases included, since the next line
        // dereferences the song.
        ASSERT_EQ(edited.status, 0) << c.script << "\n" << edited.err;
        EXPECT_EQ(arrangement(*edited.song)[c.key], json::parse(c.expected)) << c.script;
        // The empty default is found in any text, so cases without a message pass this check
        // whatever was printed.
        EXPECT_NE(edited.err.find(c.shown), std::string::npos) << c.script << "\n" << edited.err;
    }
}

TEST(EditArrangeTest, TrackCommands) {
    TemporaryFolder folder;
    const auto in = saveSong(folder, [](Project& project) {
        test::addSequence(project, 0, 0, 1024, {controller(0, 7, 1)});
    });
    // A track number means the track at that place when its line runs. "Drums 10" gets its port
    // and lane as track 1, is pushed to 2 by the duplicate and then moved to 0.
    const auto edited = runEdit(folder, in,
                                "track-set 0 name \"Drums 9\"\n"
                                "track-set 0 channel 15\n"
                                "track-set 0 program 5\n"
                                "track-set 0 bank_msb 2\n"
                                "track-set 0 shift -20\n"
                                "track-add\n"  // 1 "Drums 10", channel 0
                                "track-set 1 port 3\n"
                                "track-set 1 automation_lane 2\n"
                                "active-track 0\n"
                                "track-duplicate\n"  // a copy of 0 at 1, without sequences
                                "track-move 2 0\n"   // "Drums 10" first, the copy last
                                "track-solo 1\n"
                                "track-mute 0\n"
                                "track-mute 2\n");
    ASSERT_EQ(edited.status, 0) << edited.err;
    const json& song = *edited.song;
    // Must hold before the loop: reading past the end of a const JSON array is undefined
    // behaviour, not a test failure.
    ASSERT_EQ(song["track_count"], 3);
    struct Expected {
        const char* name;
        int port, channel, program, bankMsb, shift, mute, lane;
        std::size_t sequences;
    };
    // In the order after the move. The -1 values are what an added track has before anything sets
    // them, so "Drums 10" takes over neither program 5 nor bank 2 from its neighbour.
    const Expected expected[] = {
        {"Drums 10", 3, 0, -1, -1, 0, 0, 2, 0},
        {"Drums 9", 0, 15, 5, 2, -20, 0, 0, 1},
        {"Drums 9", 0, 15, 5, 2, -20, 0, 0, 0},
    };
    for (std::size_t t = 0; t < 3; ++t) {
        const json& track = song["tracks"][t];
        const Expected& e = expected[t];
        EXPECT_EQ(track["name"], e.name) << t;
        EXPECT_EQ(track["port"], e.port) << t;
        EXPECT_EQ(track["channel"], e.channel) << t;
        EXPECT_EQ(track["program"], e.program) << t;
        EXPECT_EQ(track["bank_msb"], e.bankMsb) << t;
        EXPECT_EQ(track["shift"], e.shift) << t;
        EXPECT_EQ(track["mute"], e.mute) << t;
        EXPECT_EQ(track["automation_lane"], e.lane) << t;
        EXPECT_EQ(track["sequences"].size(), e.sequences) << t;
    }
    // Solo muted 0 and 2; the toggles unmuted them again. The mixer follows
    // the new ports and channels.
    bool stripOnPort3 = false;
    // Looks through all strips, so the check does not depend on their order. Port 3 was set by the
    // script, channel 0 is the added track's own.
    for (const auto& strip : song["mixer"])
        stripOnPort3 = stripOnPort3 || (strip["port"] == 3 && strip["channel"] == 0);
    EXPECT_TRUE(stripOnPort3) << song["mixer"];
}

// Track > Delete asks when the active track holds sequences; the answer
// queued last is taken by the next question only.
TEST(EditArrangeTest, TrackDeleteTakesTheQueuedAnswerOnce) {
    TemporaryFolder folder;
    const auto in = saveSong(folder, [](Project& project) {
        project.trackCount = 3;
        test::addSequence(project, 0, 0, 1024);
        test::addSequence(project, 1, 0, 1024);
    });
    struct Case {
        const char* script;
        int tracks;
        const char* shown;
    };
    // Here answer 0 is No, and an unanswered question takes Yes. In the second case the later
    // answer 0 replaces answer 1, so all 3 tracks stay. In the third the first delete is declined,
    // the second finds no answer left and goes through: 3 tracks become 2.
    const Case cases[] = {
        {"track-delete", 2, "[Yes] [No] -> Yes"},
        {"answer 1\nanswer 0\ntrack-delete", 3, "[Yes] [No] -> No"},
        {"answer 0\ntrack-delete\ntrack-delete", 2, "-> Yes"},
        {"active-track 2\ntrack-delete", 2, ""},  // no sequences: no question
    };
    for (const Case& c : cases) {
        const auto edited = runEdit(folder, in, c.script);
        ASSERT_EQ(edited.status, 0) << c.script << "\n" << edited.err;
        EXPECT_EQ((*edited.song)["track_count"], c.tracks) << c.script;
        EXPECT_NE(edited.err.find(c.shown), std::string::npos) << c.script << "\n" << edited.err;
    }
    // The table can only ask for a text to be present, so the missing question is checked
    // separately with the last case's script.
    const auto silent = runEdit(folder, in, "active-track 2\ntrack-delete");
    EXPECT_EQ(silent.err.find("Really delete track?"), std::string::npos);
}

TEST(EditArrangeTest, SongMarkersAndSequenceAttributes) {
    TemporaryFolder folder;
    const auto in = saveSong(folder, [](Project& project) {
        test::addSequence(project, 0, 0, 1024, {controller(0, 7, 1)});
    });
    // The last three commands name no sequence but work on the marked ones, so the mark has to
    // come before them.
    const auto edited =
        runEdit(folder, in,
                "song-name \"Demo \\\"1\\\"\"\n"
                "song-length 200\n"
                "loop 1024 4096 1\n"
                "marker-add signature 2560 3\n"
                "marker-add tempo 2048 60\n"
                "marker-add text 1024 \"Verse\"\n"
                "marker-add text 3072 Gone\n"
                "marker-remove text 3072\n"
                "marker-set-tempo 0 60\n"   // the later tempo's time follows
                "marker-set-beats 100 2\n"  // the signature in force; later bars follow
                "mark 0 0\n"
                "rename \"Lead\"\n"
                "transpose -5\n"
                "seq-mute 1\n");
    ASSERT_EQ(edited.status, 0) << edited.err;
    const json& song = *edited.song;
    // After C++ has read the literal, the script still holds a backslash before each inner quote;
    // the script parser removes those.
    EXPECT_EQ(song["name"], "Demo \"1\"");
    EXPECT_EQ(song["song_length"], 200);
    EXPECT_EQ(song["loop"], json::parse(R"({"start":1024,"end":4096,"on":1})"));
    // Sorted by position, not by the order of adding. With 2 beats to a bar, 2560 opens bar 6, so
    // five bars of 512 lie before it and a beat is 256. The tempo at 2048 then comes after 8
    // beats, which last 8 seconds at 60 bpm; its time of 4800 counts 600 to the second.
    EXPECT_EQ(song["markers"], json::parse(R"([
        {"position":0,"type":"signature","bar":1,"beats":2},
        {"position":0,"type":"tempo","bpm":60,"time":0},
        {"position":0,"type":"text","text":"Beginning"},
        {"position":1024,"type":"text","text":"Verse"},
        {"position":2048,"type":"tempo","bpm":60,"time":4800},
        {"position":2560,"type":"signature","bar":6,"beats":3}])"));
    const json& sequence = song["tracks"][0]["sequences"][0];
    EXPECT_EQ(sequence["name"], "Lead");
    EXPECT_EQ(sequence["transpose"], -5);
}

// An imported file has the new song's tempo at 0 and its own after it: the
// one in force is the one the info panel, and so the script, changes.
TEST(EditArrangeTest, MarkerSettersChangeTheMarkerInForce) {
    TemporaryFolder folder;
    // The length is passed explicitly because the literal contains zero bytes, at which a string
    // built from the bare pointer would end.
    const auto in =
        folder.write("song.mid", std::string("MThd\0\0\0\6\0\1\0\1\1\0"
                                             "MTrk\0\0\0\13\0\377\121\3\7\241\40\0\377\57\0",
                                             14 + 8 + 11));
    const auto edited = runEdit(folder, in, "marker-set-tempo 0 96\n");
    ASSERT_EQ(edited.status, 0) << edited.err;
    // Collects every tempo, so a default left beside the file's own would show up as a second
    // entry.
    json tempos = json::array();
    for (const auto& marker : (*edited.song)["markers"])
        if (marker["type"] == "tempo") tempos.push_back(marker["bpm"]);
    // The file's tempo at 0 took the default's place; the setter changes it.
    EXPECT_EQ(tempos, json::parse("[96]"));
}

TEST(EditArrangeTest, AutomationCommands) {
    TemporaryFolder folder;
    const auto in = saveSong(folder, [](Project&) {});
    // The auto commands without arguments work on the curve that the active track's port, channel
    // and lane select. Changing the channel between copy and paste therefore sends the copy to
    // channel 1, and the last three lines delete the curve just made on channel 2.
    const auto edited = runEdit(folder, in,
                                "auto-point 0 0 0 0 0\n"
                                "auto-point 0 0 0 256 64\n"
                                "track-set 0 automation_lane 1\n"
                                "auto-convert\n"
                                "auto-copy\n"
                                "track-set 0 channel 1\n"
                                "auto-paste\n"
                                "auto-remove 0 1 0 0 100\n"
                                "auto-point 0 2 1 0 5\n"
                                "track-set 0 channel 2\n"
                                "track-set 0 automation_lane 2\n"
                                "auto-delete\n");
    ASSERT_EQ(edited.status, 0) << edited.err;
    const json& song = *edited.song;
    // The source curve survives its conversion. On channel 1 the removal over 0 to 100 took the
    // pasted point at 0 and left the one at 256.
    EXPECT_EQ(song["automation"], json::parse(R"([
        {"port":0,"channel":0,"type":0,"points":[[0,0],[256,64]]},
        {"port":0,"channel":1,"type":0,"points":[[256,64]]}])"));
    // The line from 0 to 64 over 256 ticks is sampled every 32 ticks, so the value is a quarter of
    // the position: 8 at 32, 56 at 224. No event is expected at 256 itself.
    json converted = json::array();
    for (int at = 0; at < 256; at += 32)
        converted.push_back({at, 0xB0, 7, at / 4});
    // The saved song had no sequences, so this one comes from auto-convert; it must exist before
    // its events are read.
    ASSERT_EQ(song["tracks"][0]["sequences"].size(), 1u);
    EXPECT_EQ(test::events(song, 0, 0), converted);
}

TEST(EditArrangeTest, AutomationFromMarkedSequences) {
    TemporaryFolder folder;
    const auto in = saveSong(folder, [](Project& project) {
        test::addSequence(project, 0, 0, 4096,
                          {controller(0, 7, 10), controller(256, 7, 20), controller(512, 7, 30)});
    });
    const auto without = runEdit(folder, in, "mark 0 0\nauto-get\n");
    // A refused command does not fail the script: the status stays 0 and only the error text tells
    // of it.
    ASSERT_EQ(without.status, 0);
    EXPECT_NE(without.err.find("The automation you want to convert to must be selected"),
              std::string::npos);
    const auto edited = runEdit(folder, in, "mark 0 0\ntrack-set 0 automation_lane 1\nauto-get\n");
    ASSERT_EQ(edited.status, 0) << edited.err;
    // The controller at 256 gives no point, as its value 20 already lies on the straight line from
    // 10 at 0 to 30 at 512.
    EXPECT_EQ((*edited.song)["automation"],
              json::parse(R"([{"port":0,"channel":0,"type":0,"points":[[0,10],[512,30]]}])"));
}

}  // namespace
}  // namespace trelvo
