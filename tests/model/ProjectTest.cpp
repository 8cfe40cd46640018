/*
 * Checks the state a project has on construction, when its player counts as running, and how
 * clearing it releases sequences that refer to each other across tracks.
 */
#include <gtest/gtest.h>

#include "catalog/Catalog.h"
#include "project/Project.h"
#include "project/ProjectReset.h"
#include "support/SongBuilder.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

TEST(ProjectTest, ANewProjectHoldsOneTrackAndAllRecordsAtTheirDefaults) {
    Project project;
    EXPECT_EQ(project.trackCount, 1);
    EXPECT_EQ(project.activeTrack, 0);
    EXPECT_EQ(project.songLength, 100);
    EXPECT_EQ(project.loop.start, 0);
    EXPECT_EQ(project.loop.end, 4096);
    EXPECT_FALSE(project.playerRunning());
    EXPECT_EQ(project.track(0).name, "Track 1");
    // Tracks beyond trackCount are already named, so a track can be read before it is in use.
    // Names count from 1 while indexes count from 0.
    EXPECT_EQ(project.track(127).name, "Track 128");
    EXPECT_EQ(project.track(5).program.load(), -1);
    EXPECT_EQ(project.track(5).sequences, nullptr);
}

TEST(ProjectTest, TrackNamesComeFromTheCatalog) {
    // The catalog is in place before the project is constructed, so the track names can take their
    // pattern from entry 12: index 2 gives "Spur 3".
    ScopedCatalog german(Catalog("de", {{12, "Spur %d"}}));
    Project project;
    EXPECT_EQ(project.track(2).name, "Spur 3");
}

TEST(ProjectTest, PlayerRunsWhilePlayingOrRecording) {
    test::TestProject song;
    // Starting and Quitting count as not running, so playerRunning() is not the same as "not
    // stopped".
    for (auto [state, running] : {std::pair{PlayState::Stopped, false},
                                  {PlayState::Playing, true},
                                  {PlayState::Recording, true},
                                  {PlayState::Quitting, false},
                                  {PlayState::Starting, false}}) {
        song.project.playState = state;
        EXPECT_EQ(song.project.playerRunning(), running) << static_cast<int>(state);
    }
}

TEST(ProjectResetTest, ClearingTellsTheEditorAboutEverySequenceBeforeFreeingAny) {
    test::TestProject song;
    song.project.trackCount = 2;
    Sequence* original = test::addSequence(song.project, 0, 0, 1024);
    original->name.assign("Riff");
    // The original is in track 0 and its alias in track 1. Freeing track by track while telling
    // the editor would release the original first, and the observer would then read the name of a
    // freed sequence.
    test::addAlias(song.project, 1, *original, 2048);
    clearProject(song.project);  // the recording observer reads the alias's original's name
    EXPECT_TRUE(song.observer.called("closeEditorFor Riff"));
    EXPECT_EQ(song.project.track(0).sequences, nullptr);
    EXPECT_EQ(song.project.track(1).sequences, nullptr);
}

}  // namespace
}  // namespace trelvo
