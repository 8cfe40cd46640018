#include <gtest/gtest.h>

#include "cli/EditTestScript.h"
#include "model/EventListAppender.h"
#include "model/Markers.h"
#include "model/SequenceCommands.h"
#include "model/SequenceLifecycle.h"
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

// Four tracks: track 0 two originals (0..2048 with controllers at 0, 300
// and 1100; 2048..3072), track 1 an alias of the first at 4096 and a note
// sequence, track 2 a sequence with a controller, track 3 empty; a volume
// curve on port 0, channel 0, shown in track 0's lane; a text marker.
void richSong(Project& project) {
    project.trackCount = 4;
    Sequence* first = test::addSequence(
        project, 0, 0, 2048, {controller(0, 7, 1), controller(300, 7, 2), controller(1100, 7, 3)});
    test::addSequence(project, 0, 2048, 3072, {controller(0, 1, 1), controller(200, 1, 5)});
    test::addAlias(project, 1, *first, 4096);
    test::addSequence(project, 1, 0, 1024, {noteOn(0, 60), noteOff(512, 60)});
    test::addSequence(project, 2, 768, 2048, {controller(300, 7, 9)});
    project.track(0).automationLane = 1;
    project.automation.addAutomationPoint(0, 0, 0, 0, 100);
    project.automation.addAutomationPoint(0, 0, 0, 1024, 20);
    if (Marker* text = addMarker(project, MarkerType::Text, 2048, 0, 0)) text->text.assign("Verse");
}

// The whole project as the dump prints it, without what the history leaves
// alone on purpose: the view (scrolling, zoom, the editor's view), the active
// track, which follows the user's clicks.
json songOf(const test::Edited& edited) {
    EXPECT_TRUE(edited.song.has_value()) << edited.err;
    if (!edited.song) return {};
    json song = *edited.song;
    song.erase("view");
    song.erase("editor_view");
    song.erase("active_track");
    return song;
}

// What tells two dumps apart, as a JSON patch; empty when they are the same.
std::string difference(const json& a, const json& b) {
    return a == b ? std::string() : json::diff(a, b).dump();
}

// Every command that records a step: done, then undone (the project as
// before it), then redone (as after it).
TEST(EditHistoryTest, EveryRecordingCommandIsUndoneAndRedoneExactly) {
    TemporaryFolder folder;
    const auto in = saveSong(folder, richSong);
    struct Case {
        const char* setup;  // selection and positions: not steps
        const char* command;
        const char* label;
    };
    const Case cases[] = {
        {"mark 0 0\nmark 1 1", "delete", "Delete Sequences"},
        {"mark 0 0\ncopy\nedit-position 8192", "paste", "Paste Sequences"},
        {"mark 0 0\nmark 2 0\nedit-position 1024", "split", "Split Sequences"},
        {"active-sequence 0 0\nedit-position 512", "subdivide", "Subdivide Sequence"},
        {"mark 0 0\nmark 0 1", "merge", "Merge Sequences"},
        {"mark 1 1", "alias-to-real", "Alias to Real"},
        {"mark 0 0\nmark 1 1\nmark 2 0", "quantize 6", "Quantize Sequences"},
        {"mark 0 1\nmark 2 0", "loop-around", "Set Loop around Sequences"},
        {"mark 0 1\nmark 1 0", "move 2 256", "Move Sequences"},
        {"mark 0 0", "resize-start 256", "Resize Sequences"},
        {"mark 0 0\nmark 2 0", "resize-end -256", "Resize Sequences"},
        {"mark 0 1", "alias-in-place", "Alias Sequences"},
        {"mark 1 1", "copy-in-place", "Copy Sequences"},
        {"", "new-sequence 3 1000", "New Sequence"},
        {"mark 0 1\nmark 1 0", "rename \"Chorus\"", "Change Sequence"},
        {"mark 0 0", "transpose -5", "Change Sequence"},
        {"", "song-name \"Other\"", "Change Song"},
        {"", "song-length 300", "Change Song"},
        {"", "loop 1024 8192 1", "Change Loop"},
        {"", "marker-add tempo 4096 90", "Edit Markers"},
        {"", "marker-set-tempo 0 150", "Edit Markers"},
        {"", "marker-set-beats 0 3", "Edit Markers"},
        {"", "marker-remove text 2048", "Edit Markers"},
        {"active-track 1", "track-add", "Add Track"},
        {"active-track 1", "track-duplicate", "Duplicate Track"},
        {"active-track 2", "track-delete", "Delete Track"},
        {"", "track-move 0 2", "Move Track"},
        {"", "track-mute 2", "Mute Tracks"},
        {"", "track-solo 1", "Mute Tracks"},
        {"track-mute 0\ntrack-mute 2", "unmute-all", "Mute Tracks"},
        {"", "track-set 1 channel 5", "Change Track"},
        {"", "track-set 2 name \"Bass\"", "Change Track"},
        {"", "auto-point 0 0 0 2048 64", "Edit Automation"},
        {"", "auto-remove 0 0 0 0 512", "Edit Automation"},
        {"active-track 0", "auto-delete", "Edit Automation"},
        {"active-track 0\nauto-copy\ntrack-set 1 automation_lane 1\ntrack-set 1 channel 3\n"
         "active-track 1",
         "auto-paste", "Edit Automation"},
        {"active-track 0", "auto-convert", "Edit Automation"},
        {"active-track 0\nmark 0 0", "auto-get", "Edit Automation"},
        {"answer 2", "open 1 1\nclose", "Alias to Real"},
    };
    for (const Case& c : cases) {
        const std::string setup = std::string(c.setup) + "\n";
        const std::string command = c.command;
        const test::Edited before = runEdit(folder, in, setup);
        const test::Edited after = runEdit(folder, in, setup + command);
        const test::Edited undone = runEdit(folder, in, setup + command + "\nundo");
        const test::Edited redone = runEdit(folder, in, setup + command + "\nundo\nredo");
        ASSERT_EQ(after.status, 0) << c.command << ": " << after.err;
        EXPECT_NE(songOf(after), songOf(before)) << c.command << " changed nothing";
        EXPECT_EQ(difference(songOf(before), songOf(undone)), "") << c.command << " undone";
        EXPECT_EQ(difference(songOf(after), songOf(redone)), "") << c.command << " redone";
        EXPECT_EQ(undone.out, "Undo " + std::string(c.label) + "\n") << c.command;
        EXPECT_EQ(redone.out, "Undo " + std::string(c.label) + "\nRedo " + c.label + "\n")
            << c.command;
    }
}

TEST(EditHistoryTest, UndoAndRedoSayWhenThereIsNothingAndStepsUndoInTurn) {
    TemporaryFolder folder;
    const auto in = saveSong(folder, richSong);
    const test::Edited edited = runEdit(folder, in,
                                        "undo\n"
                                        "track-add\n"
                                        "mark-all\n"
                                        "delete\n"
                                        "undo\nundo\nundo\n"
                                        "redo\nredo\nredo\n");
    ASSERT_EQ(edited.status, 0) << edited.err;
    EXPECT_EQ(edited.out,
              "Nothing to undo\n"
              "Undo Delete Sequences\n"
              "Undo Add Track\n"
              "Nothing to undo\n"
              "Redo Add Track\n"
              "Redo Delete Sequences\n"
              "Nothing to redo\n");
}

// The editor keeps its own history while it is open; closed, its whole
// session is one step of the project history.
TEST(EditHistoryTest, AnEditorSessionBecomesOneStep) {
    TemporaryFolder folder;
    const auto in = saveSong(folder, richSong);
    const std::string session =
        "open 1 0\n"
        "note-mark 0 0\n"
        "note-move 64 2\n"
        "note-move 64 2\n"
        "undo\n"  // the editor's: one move back
        "close\n";
    const test::Edited before = runEdit(folder, in, "");
    const test::Edited edited = runEdit(folder, in, session);
    const test::Edited oneMove = runEdit(folder, in,
                                         "open 1 0\nnote-mark 0 0\nnote-move 64 2\nclose\n");
    const test::Edited undone = runEdit(folder, in, session + "undo\n");
    const test::Edited redone = runEdit(folder, in, session + "undo\nredo\n");
    ASSERT_EQ(edited.status, 0) << edited.err;
    EXPECT_NE(songOf(edited), songOf(before));
    EXPECT_EQ(difference(songOf(oneMove), songOf(edited)), "");
    EXPECT_EQ(undone.out, "Undo Edit Notes\n");
    EXPECT_EQ(difference(songOf(before), songOf(undone)), "");
    EXPECT_EQ(difference(songOf(edited), songOf(redone)), "");

    // Turning to another sequence ends the session too; a session that
    // changed nothing is no step.
    const test::Edited two = runEdit(folder, in,
                                     "open 1 0\nnote-mark 0 0\nnote-move 64 0\n"
                                     "open 2 0\nclose\nopen 0 0\nclose\nundo\nundo\n");
    EXPECT_EQ(two.out, "Undo Edit Notes\nNothing to undo\n");
    EXPECT_EQ(difference(songOf(before), songOf(two)), "");
}

// The environment's limits, read from the program's folder, hold in the
// headless editor as in the program: the oldest steps go first.
class EditHistoryLimits : public testing::Test {
protected:
    test::Edited runWithEnvironment(const std::filesystem::path& in, std::string_view config,
                                    std::string_view script) {
        folder.write("prog/System/environment.config", config);
        return runEdit(folder, in, script, "out.trelvo", folder / "prog");
    }

    TemporaryFolder folder;
};

TEST_F(EditHistoryLimits, UndoStepsKeepsOnlyTheNewestSteps) {
    const auto in = saveSong(folder, richSong);
    const std::string script =
        "track-add\n"
        "mark 2 0\ndelete\n"
        "mark 0 1\ntranspose 3\n"
        "undo\nundo\nundo\n";

    const test::Edited limited = runWithEnvironment(in, "undo_steps=2\n", script);
    ASSERT_EQ(limited.status, 0) << limited.err;
    EXPECT_EQ(limited.out, "Undo Change Sequence\nUndo Delete Sequences\nNothing to undo\n");
    // The dropped step stays done: the added track is there, the rest undone
    // (marks are no steps).
    const test::Edited added = runEdit(folder, in, "track-add\nmark 2 0\nmark 0 1\n");
    EXPECT_EQ(difference(songOf(added), songOf(limited)), "");

    const test::Edited unlimited = runWithEnvironment(in, "undo_steps=3\n", script);
    EXPECT_EQ(unlimited.out,
              "Undo Change Sequence\nUndo Delete Sequences\nUndo Add Track\n");
}

// Three tracks with one long controller sequence each: deleting one is a
// step of well over half a megabyte (it holds the events), so a limit of
// one megabyte keeps only the newest.
void threeLongSequences(Project& project) {
    project.trackCount = 3;
    constexpr int kEvents = 50000;
    for (int track = 0; track < 3; ++track) {
        Sequence* sequence = newSequence(project, track, 0, true);
        sequence->end = 1024;
        EventListAppender appender(project, sequence->events);
        for (int i = 0; i < kEvents; ++i)
            ASSERT_TRUE(appender.append(controller(i / 64, 1, i % 128)));
        insertIntoTrack(project, track, sequence);
    }
}

TEST_F(EditHistoryLimits, UndoMemoryDropsTheOldestSteps) {
    const auto in = saveSong(folder, threeLongSequences);
    const std::string script =
        "mark 0 0\ndelete\nmark 1 0\ndelete\nmark 2 0\ndelete\nundo\nundo\n";

    const test::Edited limited = runWithEnvironment(in, "undo_memory=1\n", script);
    ASSERT_EQ(limited.status, 0) << limited.err;
    EXPECT_EQ(limited.out, "Undo Delete Sequences\nNothing to undo\n");
    ASSERT_TRUE(limited.song.has_value());
    EXPECT_EQ((*limited.song)["tracks"][0]["sequences"].size(), 0u);
    EXPECT_EQ((*limited.song)["tracks"][1]["sequences"].size(), 0u);
    EXPECT_EQ((*limited.song)["tracks"][2]["sequences"].size(), 1u);

    const test::Edited roomy = runWithEnvironment(in, "undo_memory=64\n", script);
    EXPECT_EQ(roomy.out, "Undo Delete Sequences\nUndo Delete Sequences\n");
}

}  // namespace
}  // namespace trelvo
