/*
 * Drives the note and controller editor through scripts and checks the events, undo labels and
 * messages that result. Editing commands work on the sequence that "open" has put in the editor,
 * so a script opens one first and then marks events before changing them. Most expectations
 * compare the full event list of a sequence, in order, which also catches changes to events that
 * should have stayed. The later tests cover how the editor deals with aliases and with the loss of
 * the sequence it shows.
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

// Track 0: A at 1024..3072 with two notes and four volume changes, and an
// alias of A at 4096. Track 1: an empty sequence.
void editorSong(Project& project) {
    project.trackCount = 2;
    // Positions are relative to the start of A, while the script names notes by song position:
    // note-create 2048 puts a note at 2048 - 1024 = 1024 in the list.
    Sequence* a = test::addSequence(
        project, 0, 1024, 3072,
        {noteOn(0, 60, 100), controller(0, 7, 10), controller(30, 7, 20), controller(70, 7, 20),
         controller(90, 7, 30), noteOff(256, 60), noteOn(500, 64, 50), noteOff(768, 64)});
    // The alias becomes sequence 1 of track 0, the number that "open 0 1" and "mark 0 1" use.
    test::addAlias(project, 0, *a, 4096);
    test::addSequence(project, 1, 0, 1024);
}

// The volume changes of A as position, status byte (176 is a controller on the first channel),
// controller number and value. The outer brackets are left out so that the text can be joined with
// other events.
constexpr const char* kCcs = "[0,176,7,10],[30,176,7,20],[70,176,7,20],[90,176,7,30]";

// Adds the outer brackets that the fragments lack, turning a comma-separated run of events into
// one JSON array.
json eventsOf(std::string_view text) {
    return json::parse(std::string("[") + std::string(text) + "]");
}

// A created note lasts 1024 ticks halved as often as the last number says, less 8: with 3 that is
// 128 - 8 = 120, so it ends at 1144. note-quantize 0 8 moves the start from 500 to 512 and leaves
// the note-off at 768, while mode 2 goes half the way, to 506.
TEST(EditEditorTest, NoteAndControllerCommands) {
    TemporaryFolder folder;
    const auto in = saveSong(folder, editorSong);
    struct Case {
        const char* script;
        std::string events;  // of A afterwards
        const char* shown = "";
    };
    // Compressing with 64 and 1 halves what lies above 64, so velocity 100 becomes 64 + 36 / 2 =
    // 82 and 50 stays. ctrl-reduce 6 leaves one change per 64 ticks: 10 and 20 become 20 at 0, 20
    // and 30 become 30 at 64. ctrl-smooth spaces the values by their count and not by their
    // position: from 10 to 30 in three steps, rounded down, gives 16 and 23.
    const Case cases[] = {
        {"note-mark 2 62\nnote-move 16 1",
         std::string("[0,144,60,100],") + kCcs + ",[256,128,60,0],[516,144,65,50],[784,128,65,0]"},
        // Both notes would become shorter than 8 ticks: their note-offs stay.
        {"note-mark 0 0\nnote-resize -262",
         std::string("[0,144,60,100],") + kCcs + ",[256,128,60,0],[500,144,64,50],[768,128,64,0]"},
        {"note-mark 0 0\nnote-resize -200",
         "[0,144,60,100],[0,176,7,10],[30,176,7,20],[56,128,60,0],[70,176,7,20],"
         "[90,176,7,30],[500,144,64,50],[568,128,64,0]"},
        {"note-mark-rect 64 64 1524 1524\nnote-duplicate",
         std::string("[0,144,60,100],") + kCcs +
             ",[256,128,60,0],[500,144,64,50],[500,144,64,50],[768,128,64,0],[768,128,64,0]"},
        {"note-create 2048 72 3",
         std::string("[0,144,60,100],") + kCcs +
             ",[256,128,60,0],[500,144,64,50],[768,128,64,0],[1024,144,72,100],"
             "[1144,128,72,100]"},
        {"note-mark 3 64\nnote-quantize 0 8",
         std::string("[0,144,60,100],") + kCcs + ",[256,128,60,0],[512,144,64,50],[768,128,64,0]"},
        {"note-mark 3 64\nnote-quantize 0 8 triplet",
         std::string("[0,144,60,100],") + kCcs + ",[256,128,60,0],[510,144,64,50],[768,128,64,0]"},
        {"note-mark 3 64\nnote-quantize 2 8",
         std::string("[0,144,60,100],") + kCcs + ",[256,128,60,0],[506,144,64,50],[768,128,64,0]"},
        {"note-mark 3 64\nnote-quantize 1 8",
         std::string("[0,144,60,100],") + kCcs + ",[256,128,60,0],[500,144,64,50],[768,128,64,0]"},
        {"note-mark 3 64\nnote-quantize 0 0",
         std::string("[0,144,60,100],") + kCcs + ",[256,128,60,0],[500,144,64,50],[768,128,64,0]",
         "Quantizing on free grid is useless"},
        {"note-mark 0 0\nnote-compress 64 1 0",
         std::string("[0,144,60,82],") + kCcs + ",[256,128,60,0],[500,144,64,50],[768,128,64,0]"},
        // A second note on key 60 from 100 overlaps the first: it ends one tick before.
        {"note-create 1124 60 2\nnote-repair",
         "[0,144,60,100],[0,176,7,10],[30,176,7,20],[70,176,7,20],[90,176,7,30],"
         "[99,128,60,0],[100,144,60,100],[256,128,60,0],[500,144,64,50],[768,128,64,0]",
         "Corrections were done"},
        {"note-repair",
         std::string("[0,144,60,100],") + kCcs + ",[256,128,60,0],[500,144,64,50],[768,128,64,0]",
         "All notes are okay"},
        {"note-mark 0 0\nnote-clear-marks\nnote-mark 4 60\nnote-delete",
         std::string("[0,144,60,100],") + kCcs + ",[256,128,60,0]"},
        {"note-mark 5 0\nnote-delete", kCcs},
        {"ctrl-mark-lane 7\nctrl-reduce 6",
         "[0,144,60,100],[0,176,7,20],[64,176,7,30],[256,128,60,0],[500,144,64,50],"
         "[768,128,64,0]"},
        {"ctrl-mark-lane 7\nctrl-smooth",
         "[0,144,60,100],[0,176,7,10],[30,176,7,16],[70,176,7,23],[90,176,7,30],"
         "[256,128,60,0],[500,144,64,50],[768,128,64,0]"},
        {"ctrl-mark-lane 7\nctrl-compress 0 0 5",
         "[0,144,60,100],[0,176,7,15],[30,176,7,25],[70,176,7,25],[90,176,7,35],"
         "[256,128,60,0],[500,144,64,50],[768,128,64,0]"},
        {"ctrl-mark-lane -4\nctrl-delete",
         "[0,144,60,100],[256,128,60,0],[500,144,64,50],"
         "[768,128,64,0]"},
    };
    for (const Case& c : cases) {
        // The editing commands need an open sequence, so A is opened ahead of each script.
        const auto edited = runEdit(folder, in, std::string("open 0 0\n") + c.script);
        ASSERT_EQ(edited.status, 0) << c.script << "\n" << edited.err;
        // The comparison is sensitive to order, so a note-off that moves in between the volume
        // changes, as the one at 56 does, has to be listed in its new place.
        EXPECT_EQ(test::events(*edited.song, 0, 0), eventsOf(c.events)) << c.script;
        EXPECT_NE(edited.err.find(c.shown), std::string::npos) << c.script << "\n" << edited.err;
    }
}

// Marking leaves no step, so the labels name just the commands that changed events. An undo or
// redo with nothing left to do is harmless to the run: the third undo and the second redo after
// the new note change nothing, and the status is still 0.
TEST(EditEditorTest, UndoRedoAndTheirLabels) {
    TemporaryFolder folder;
    const auto in = saveSong(folder, editorSong);
    const auto edited =
        runEdit(folder, in,
                "print-undo\n"
                "open 0 0\n"
                "print-undo\n"
                "note-mark 0 0\n"
                "note-delete\n"
                "ctrl-mark-lane 7\n"
                "ctrl-smooth\n"
                "print-undo\n"
                "undo\n"
                "print-undo\n"
                "undo\n"
                "undo\n"  // nothing older than the opening step
                "redo\n"
                "print-undo\n"
                "note-create 1024 40 0\n"  // at A's start; drops Smooth from the redo branch
                "undo\n"
                "redo\n"
                "redo\n"
                "print-undo\n"
                "close\n"
                "print-undo\n");
    ASSERT_EQ(edited.status, 0) << edited.err;
    // Standard output is compared as a whole, so a stray line would fail the test. Titles count
    // tracks from 1, and with no sequence open the title and both labels are blank or "--".
    EXPECT_EQ(edited.out,
              "Editor [ :  ]     UNDO: --, REDO: --\n"
              "Editor [ Track 1: Track 1 ]     UNDO: --, REDO: --\n"
              "Editor [ Track 1: Track 1 ]     UNDO: Smooth, REDO: --\n"
              "Editor [ Track 1: Track 1 ]     UNDO: Delete, REDO: Smooth\n"
              "Editor [ Track 1: Track 1 ]     UNDO: Delete, REDO: Smooth\n"
              "Editor [ Track 1: Track 1 ]     UNDO: Create Note, REDO: --\n"
              "Editor [ :  ]     UNDO: --, REDO: --\n");
    // The notes deleted, the volume changes as they were, the new note; the
    // alias plays the same list.
    EXPECT_EQ(test::events(*edited.song, 0, 0),
              eventsOf("[0,176,7,10],[0,144,40,100],[30,176,7,20],[70,176,7,20],[90,176,7,30],"
                       "[1016,128,40,100]"));
    EXPECT_EQ(test::spans(*edited.song, 0), json::parse("[[1024,3072],[4096,6144,[0,0]]]"));
}

TEST(EditEditorTest, OpeningAnAliasAsks) {
    TemporaryFolder folder;
    const auto in = saveSong(folder, editorSong);
    const std::string all =
        "[0,144,60,100],[0,176,7,10],[30,176,7,20],[70,176,7,20],[90,176,7,30],"
        "[256,128,60,0],[500,144,64,50],[768,128,64,0]";
    struct Case {
        const char* script;
        std::string original;   // A's events
        const char* aliasSpan;  // the second sequence of track 0
        const char* shown;
    };
    // Without a queued answer the original is opened, so its notes go and the alias remains.
    // Answer 2 turns the alias into a real sequence first, which drops the third element of its
    // span and leaves A untouched. After Cancel nothing is open; print-undo still works then,
    // whereas note-delete would end the run with status 2.
    const Case cases[] = {
        {"open 0 1\nnote-mark 0 0\nnote-delete", kCcs, "[4096,6144,[0,0]]", "-> Original"},
        {"answer 2\nopen 0 1\nnote-mark 0 0\nnote-delete", all, "[4096,6144]", "-> Alias to real"},
        {"answer 0\nopen 0 1\nprint-undo", all, "[4096,6144,[0,0]]", "-> Cancel"},
    };
    for (const Case& c : cases) {
        const auto edited = runEdit(folder, in, c.script);
        ASSERT_EQ(edited.status, 0) << c.script << "\n" << edited.err;
        EXPECT_NE(edited.err.find("Aliases cannot be edited."), std::string::npos) << c.script;
        EXPECT_NE(edited.err.find(c.shown), std::string::npos) << c.script << "\n" << edited.err;
        EXPECT_EQ(test::events(*edited.song, 0, 0), eventsOf(c.original)) << c.script;
        EXPECT_EQ(test::spans(*edited.song, 0)[1], json::parse(c.aliasSpan)) << c.script;
    }
    // The real copy took the alias's place and is what the editor changed.
    const auto real = runEdit(folder, in, "answer 2\nopen 0 1\nnote-mark 0 0\nnote-delete");
    EXPECT_EQ(test::events(*real.song, 0, 1), eventsOf(kCcs));
    // The only alias of A has become a real sequence, so A must no longer count it.
    EXPECT_EQ((*real.song)["tracks"][0]["sequences"][0]["alias_count"], 0);
}

// A drag without movement changes nothing and records nothing; an Alt-click
// without movement still duplicates and records.
TEST(EditEditorTest, DragsWithoutMovementRecordNoStep) {
    TemporaryFolder folder;
    const auto in = saveSong(folder, editorSong);
    // The first print-undo comes after a move and a resize by zero and has to show no step. The
    // duplicate is recorded under the label of a move, since both are drags of notes.
    const auto edited =
        runEdit(folder, in,
                "open 0 0\nnote-mark 0 0\nnote-move 0 0\nnote-resize 0\nprint-undo\n"
                "note-duplicate\nprint-undo\n");
    ASSERT_EQ(edited.status, 0) << edited.err;
    EXPECT_EQ(edited.out,
              "Editor [ Track 1: Track 1 ]     UNDO: --, REDO: --\n"
              "Editor [ Track 1: Track 1 ]     UNDO: Move Notes, REDO: --\n");
}

// The editor shows the original: an alias of it leaving its place (deleted,
// moved to another track, made real) leaves the editor open on it.
TEST(EditEditorTest, AnAliasLeavingKeepsTheEditorOpen) {
    TemporaryFolder folder;
    const auto in = saveSong(folder, editorSong);
    // The alias is marked after A is opened, so each change hits the alias while the editor shows
    // A.
    for (const char* change : {"delete", "move 1 0", "alias-to-real"}) {
        const auto edited = runEdit(
            folder, in,
            std::string("open 0 0\nmark 0 1\n") + change + "\nnote-mark 0 0\nnote-delete\n");
        // The status alone shows that the editor stayed open: note-delete without an open sequence
        // stops the run with status 2.
        ASSERT_EQ(edited.status, 0) << change << "\n" << edited.err;
        EXPECT_EQ(test::events(*edited.song, 0, 0), eventsOf(kCcs)) << change;
    }
}

// Deleting the shown sequence closes the editor, as it closes the window.
TEST(EditEditorTest, TheEditorClosesWithItsSequence) {
    TemporaryFolder folder;
    const auto in = saveSong(folder, editorSong);
    // The final note-delete serves as the probe: it is a valid command that can fail here just
    // because the delete before it closed the editor.
    const auto edited = runEdit(folder, in, "open 1 0\nmark 1 0\ndelete\nnote-delete\n");
    EXPECT_EQ(edited.status, 2);
    EXPECT_NE(edited.err.find("line 4: no sequence is open in the editor"), std::string::npos)
        << edited.err;
    // Although the first three lines succeeded, the failed fourth leaves no edited song at all.
    EXPECT_FALSE(edited.song);
}

}  // namespace
}  // namespace trelvo
