#include <gtest/gtest.h>

#include "catalog/Catalog.h"
#include "model/SequenceCommands.h"
#include "model/TimeConversion.h"
#include "model/Tracks.h"
#include "project/HistoryLabels.h"
#include "project/ProjectReset.h"
#include "project/StepRecording.h"
#include "support/SongBuilder.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

using test::addMarked;
using test::addSequence;
using test::sequencesOf;

class ProjectHistoryTest : public ::testing::Test {
protected:
    // One recorded step: the active track's name becomes the text.
    void rename(const char* text) {
        StepRecording step(project, kLabelChangeTrack, facet::kSequences);
        project.track(0).name.assign(text);
    }
    std::string trackName() const { return std::string(project.track(0).name.view()); }

    test::TestProject song;
    Project& project = song.project;
    ProjectHistory& history = project.history;
};

TEST_F(ProjectHistoryTest, UndoingBackToTheSavedStateCountsAsUnchanged) {
    EXPECT_FALSE(history.hasUnsavedChanges());
    rename("a");
    EXPECT_TRUE(history.hasUnsavedChanges());
    ASSERT_TRUE(history.undo(project));
    EXPECT_FALSE(history.hasUnsavedChanges());
    ASSERT_TRUE(history.redo(project));
    EXPECT_TRUE(history.hasUnsavedChanges());

    history.markSaved();
    EXPECT_FALSE(history.hasUnsavedChanges());
    history.undo(project);
    EXPECT_TRUE(history.hasUnsavedChanges());
    history.redo(project);
    EXPECT_FALSE(history.hasUnsavedChanges());

    // Saved after an undo: the step that was undone leads away from it, and
    // once a new step replaces it the saved state can't be reached again.
    history.undo(project);
    history.markSaved();
    rename("b");
    history.undo(project);
    EXPECT_FALSE(history.hasUnsavedChanges());
}

TEST_F(ProjectHistoryTest, ACommandThatChangesNothingRecordsNoStep) {
    {
        StepRecording step(project, kLabelChangeTrack, facet::kAll);
        project.track(0).name.assign(project.track(0).name.view());
        project.editPosition = 4096;  // view state, not saved as a step
    }
    EXPECT_EQ(history.stepCount(), 0u);
    EXPECT_FALSE(history.hasUnsavedChanges());
    EXPECT_EQ(history.undoLabel(), 0);
}

TEST_F(ProjectHistoryTest, AChangeLeftUnrecordedStaysUnsavedWhateverIsUndone) {
    rename("a");
    history.markUnsaved();
    history.undo(project);
    EXPECT_TRUE(history.hasUnsavedChanges());
    history.markSaved();
    EXPECT_FALSE(history.hasUnsavedChanges());
}

TEST_F(ProjectHistoryTest, ClearingForgetsEveryStepAndCountsAsSaved) {
    rename("a");
    rename("b");
    history.clear();
    EXPECT_FALSE(history.hasUnsavedChanges());
    EXPECT_FALSE(history.undo(project));
    EXPECT_EQ(trackName(), "b");
}

TEST_F(ProjectHistoryTest, ANewStepAfterUndoDiscardsTheRedoBranch) {
    rename("a");
    rename("b");
    history.undo(project);
    rename("c");
    EXPECT_FALSE(history.redo(project));
    history.undo(project);
    EXPECT_EQ(trackName(), "a");
}

TEST_F(ProjectHistoryTest, TheLimitsDropTheOldestSteps) {
    const std::string first = trackName();
    history.setLimits({3, std::size_t{64} << 20});
    for (const char* name : {"a", "b", "c", "d", "e"}) rename(name);
    EXPECT_EQ(history.stepCount(), 3u);
    while (history.undo(project)) {
    }
    EXPECT_EQ(trackName(), "b");
    // Everything back to the oldest kept state, and that is not the saved one.
    EXPECT_TRUE(history.hasUnsavedChanges());
    while (history.redo(project)) {
    }
    EXPECT_EQ(trackName(), "e");

    // A memory limit below one step keeps only the newest.
    history.setLimits({100, 1});
    EXPECT_EQ(history.stepCount(), 1u);
    history.undo(project);
    EXPECT_EQ(trackName(), "d");
}

TEST_F(ProjectHistoryTest, StepsThatRestructureWaitForThePlayerToStop) {
    addMarked(project, 0, 0, 1024);
    {
        StepRecording step(project, kLabelDeleteSequences, facet::kSequences, EventScope::None);
        deleteMarkedSequences(project);
    }
    project.playState.store(PlayState::Playing);
    EXPECT_FALSE(history.canUndo(project));
    EXPECT_FALSE(history.undo(project));
    EXPECT_TRUE(sequencesOf(project, 0).empty());
    project.playState.store(PlayState::Stopped);
    EXPECT_TRUE(history.undo(project));
    EXPECT_EQ(sequencesOf(project, 0).size(), 1u);
    EXPECT_EQ(catalogText(history.redoLabel()), "Delete Sequences");
}

TEST_F(ProjectHistoryTest, ARecordingInsideAnotherLeavesTheStepToTheOuterOne) {
    {
        StepRecording outer(project, kLabelAddTrack, facet::kSequences);
        addTrack(project);
        StepRecording inner(project, kLabelChangeTrack, facet::kSequences);
        project.track(1).name.assign("x");
    }
    EXPECT_EQ(history.stepCount(), 1u);
    EXPECT_EQ(history.undoLabel(), kLabelAddTrack);
    history.undo(project);
    EXPECT_EQ(project.trackCount, 1);
}

TEST_F(ProjectHistoryTest, UndoWithTheEditorOpenTakesBackItsSessionFirst) {
    Sequence* edited = addSequence(project, 0, 0, 1024, {test::noteOn(0, 60), test::noteOff(64, 60)});
    Sequence* alias = test::addAlias(project, 1, *edited, 2048);
    rename("a");
    history.beginEditorSession(project, *edited);
    edited->events->slots[1].position = 512;
    ASSERT_TRUE(history.undo(project));
    EXPECT_EQ(catalogText(history.redoLabel()), "Edit Notes");
    EXPECT_EQ(test::positionsOf(*edited), (std::vector<Tick>{0, 64}));
    EXPECT_EQ(alias->events, edited->events);  // the alias shows the list put back
    EXPECT_EQ(trackName(), "a");
    ASSERT_TRUE(history.redo(project));
    EXPECT_EQ(test::positionsOf(*edited), (std::vector<Tick>{0, 512}));
    EXPECT_EQ(alias->events, edited->events);
    // The session goes on from there: closing it now records nothing more.
    history.endEditorSession(project);
    EXPECT_FALSE(history.canRedo(project));
    EXPECT_EQ(catalogText(history.undoLabel()), "Edit Notes");
}

// A window's session (the project settings) keeps the steps in the order the
// user made them: an undo, a redo or another command while it is open ends
// the step so far, and it goes on from there.
TEST_F(ProjectHistoryTest, AnOpenValuesSessionEndsItsStepBeforeUndoAndOtherCommands) {
    auto latency = [this] { return project.ports.output(0).latency.load(); };
    ValuesSession session(project, kLabelProjectSettings);
    project.ports.output(0).latency = 10;
    ASSERT_TRUE(history.undo(project));  // the session's own change
    EXPECT_EQ(latency(), 0);
    EXPECT_EQ(catalogText(history.redoLabel()), "Project Settings");
    ASSERT_TRUE(history.redo(project));
    EXPECT_EQ(latency(), 10);

    // Undone while open and then closed: the undo is no new step.
    ASSERT_TRUE(history.undo(project));
    EXPECT_FALSE(session.finish());
    EXPECT_TRUE(history.canRedo(project));
    EXPECT_FALSE(history.hasUnsavedChanges());

    // A command while a session runs comes after what the session did.
    ValuesSession second(project, kLabelProjectSettings);
    project.ports.output(0).latency = 20;
    const Tick loopEnd = project.loop.end;
    {
        StepRecording loop(project, kLabelChangeLoop, facet::kSongValues);
        project.loop.end = 8192;
    }
    project.ports.output(0).latency = 30;
    EXPECT_TRUE(second.finish());
    ASSERT_EQ(history.undoableCount(), 3u);
    history.undo(project);
    EXPECT_EQ(latency(), 20);
    EXPECT_EQ(catalogText(history.undoLabel()), "Change Loop");
    history.undo(project);
    EXPECT_EQ(project.loop.end, loopEnd);
    EXPECT_EQ(latency(), 20);
    history.undo(project);
    EXPECT_EQ(latency(), 0);
    // Ended, the session is no longer asked.
    project.ports.output(0).latency = 40;
    history.redo(project);
    EXPECT_EQ(history.undoableCount(), 1u);
}

// The tempo markers' times count from the SMPTE start: undoing it puts
// them back too, and waits for the player, which reads them unlocked.
TEST_F(ProjectHistoryTest, UndoingTheSmpteStartRecountsTheTempoTimes) {
    newProject(project);
    const SongTime start = tickToTime(project, 4096);
    {
        ValuesSession session(project, kLabelProjectSettings);
        project.smpteStart = kTimePerHour;
        computeTempoTimes(project);
        session.finish();
    }
    ASSERT_EQ(tickToTime(project, 4096), start + kTimePerHour);
    song.observer.calls.clear();
    project.playState.store(PlayState::Playing);
    EXPECT_FALSE(history.undo(project));
    project.playState.store(PlayState::Stopped);
    ASSERT_TRUE(history.undo(project));
    EXPECT_EQ(tickToTime(project, 4096), start);
    // Every window that shows it: the settings, the position displays.
    EXPECT_TRUE(song.observer.called("songValuesRestored"));
    ASSERT_TRUE(history.redo(project));
    EXPECT_EQ(tickToTime(project, 4096), start + kTimePerHour);
}

// What the open sessions changed and have not recorded yet is what Undo
// acts on first, and it counts as unsaved, before any step exists.
TEST_F(ProjectHistoryTest, ChangesAnOpenSessionHasNotRecordedAreWhatUndoShows) {
    Sequence* edited = addSequence(project, 0, 0, 1024, {test::noteOn(0, 60), test::noteOff(64, 60)});
    rename("a");
    history.undo(project);
    ASSERT_TRUE(history.canRedo(project));
    history.beginEditorSession(project, *edited);
    EXPECT_EQ(history.undoLabel(), 0);  // nothing changed yet
    EXPECT_FALSE(history.hasUnsavedChanges());

    edited->events->slots[1].position = 512;
    EXPECT_EQ(catalogText(history.undoLabel()), "Edit Notes");
    EXPECT_TRUE(history.hasUnsavedChanges());
    EXPECT_FALSE(history.canRedo(project));  // the step would end the redo branch
    EXPECT_EQ(history.redoLabel(), 0);
    project.playState.store(PlayState::Playing);
    EXPECT_TRUE(history.canUndo(project));  // the editor's list may go back while playing

    // A window's session changed after the editor: its step is the newer.
    ValuesSession settings(project, kLabelProjectSettings);
    EXPECT_EQ(catalogText(history.undoLabel()), "Edit Notes");
    project.ports.output(0).latency = 10;
    EXPECT_EQ(catalogText(history.undoLabel()), "Project Settings");
    EXPECT_FALSE(history.canUndo(project));  // not while playing
    project.playState.store(PlayState::Stopped);
    // Both became steps, in their order; the newest is undone.
    ASSERT_TRUE(history.undo(project));
    EXPECT_EQ(project.ports.output(0).latency.load(), 0);
    EXPECT_EQ(history.pendingLabel(), 0);
    EXPECT_EQ(catalogText(history.undoLabel()), "Edit Notes");
    ASSERT_TRUE(history.undo(project));
    EXPECT_EQ(test::positionsOf(*edited), (std::vector<Tick>{0, 64}));

    // An edit taken back by hand leaves nothing of its own to show.
    edited->events->slots[1].position = 128;
    EXPECT_NE(history.pendingLabel(), 0);
    edited->events->slots[1].position = 64;
    EXPECT_EQ(history.pendingLabel(), 0);
    EXPECT_EQ(catalogText(history.redoLabel()), "Edit Notes");
    EXPECT_FALSE(settings.finish());
}

}  // namespace
}  // namespace trelvo
