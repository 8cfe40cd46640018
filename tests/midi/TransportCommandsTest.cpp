/*
 * Checks the transport commands: start, record, stop, rewind and locate. The player, the sync
 * service and the observer are fakes that append to one log, so a single comparison covers both
 * which calls a command makes and their order. Two rules run through the tests: playState changes
 * before the player is woken or waited for, and a stop touches sequence lists and retired
 * automation points only after the player has reported idle. While the transport runs, a locate
 * moves the view but not the song position.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midi/PlayerControl.h"
#include "midi/TransportCommands.h"
#include "model/Markers.h"
#include "model/SequenceLifecycle.h"
#include "platform/ui/ScriptedRequester.h"
#include "project/Project.h"
#include "support/RecordingMidiOutput.h"
#include "support/SongBuilder.h"

namespace trelvo {
namespace {

using Log = std::vector<std::string>;

// The player, the sync service and the windows write into one log, so that
// the tests see the order of everything the commands cause.
struct FakePlayer final : PlayerControl {
    Log& log;
    // Both overrides read through this pointer, so the fixture sets it before a command can run.
    const Project* project = nullptr;
    // The answer of waitUntilIdle; false stands for a player still busy when the time is up.
    bool stopsInTime = true;
    int pendingAtWait = -1;  // pending sequences still waiting when the wait began

    explicit FakePlayer(Log& into) : log(into) {}
    void wakePlayer() override {
        // The state goes into the entry as a number (0 stopped, 1 playing, 2 recording), which
        // shows that it was changed before the player was woken.
        log.push_back("wake in state " +
                      std::to_string(static_cast<int>(project->playState.load())));
    }
    bool waitUntilIdle(ClockDuration) override {
        log.push_back("wait in state " +
                      std::to_string(static_cast<int>(project->playState.load())));
        // Counted at the moment of the wait: a command that had already moved the recorded
        // sequences into the tracks would leave 0 here.
        pendingAtWait = 0;
        for (const TrackRowState& row : project->rows)
            pendingAtWait += row.pendingSequence != nullptr ? 1 : 0;
        return stopsInTime;
    }
};

// announcePosition logs the tick it is given, so a test sees the position after limiting, such as
// 0 for a locate to -5.
struct FakeSync final : SyncAnnouncer {
    Log& log;
    explicit FakeSync(Log& into) : log(into) {}
    void announceStart() override { log.emplace_back("sync start"); }
    void announceStop() override { log.emplace_back("sync stop"); }
    void announcePosition(Tick position) override {
        log.push_back("sync position " + std::to_string(position));
    }
};

struct TransportObserver final : ModelObserver {
    Log& log;
    explicit TransportObserver(Log& into) : log(into) {}
    void enableStructureCommands(bool enabled) override {
        log.push_back(enabled ? "structure on" : "structure off");
    }
    void showTransportState(bool playing, bool recording) override {
        log.push_back(std::string("buttons") + (playing ? " play" : "") +
                      (recording ? " rec" : ""));
    }
    void redrawPositionDisplays() override { log.emplace_back("positions"); }
    void redrawCursorLines() override { log.emplace_back("cursors"); }
    void redrawArrange() override { log.emplace_back("arrange"); }
    void redrawFlaggedRows() override { log.emplace_back("rows"); }
    void redrawInfoSequenceSection() override { log.emplace_back("info sequence"); }
    void redrawScrollers() override { log.emplace_back("scrollers"); }
};

class TransportCommandsTest : public ::testing::Test {
protected:
    // log comes first because observer, player and sync hold references to it. requester, observer
    // and midi are declared before project, which is built from them.
    Log log;
    ScriptedRequester requester;
    TransportObserver observer{log};
    test::RecordingMidiOutput midi;
    Project project{requester, observer, midi};
    FakePlayer player{log};
    FakeSync sync{log};
    TransportLinks links{player, sync};

    TransportCommandsTest() {
        player.project = &project;
        addDefaultMarkers(project);
        setPositionMarkers(project);
    }
    // Bypasses the commands, so preparing a state leaves no entry in the log.
    void setState(PlayState state) { project.playState.store(state); }
    PlayState state() const { return project.playState.load(); }
    Tick position() const { return project.songPosition.load(); }
    // Puts a new sequence where a recording leaves it: in the row's pendingSequence and not yet in
    // the track's list. Moving it over is the work of stopPlayback.
    Sequence* addPending(int track, Tick start) {
        Sequence* sequence = newSequence(project, track, start, true);
        project.row(track).pendingSequence = sequence;
        return sequence;
    }
};

TEST_F(TransportCommandsTest, StartingDisablesTheStructureTellsSyncAndWakesThePlayer) {
    startPlayback(project, links, false);
    EXPECT_EQ(log, (Log{"structure off", "sync start", "wake in state 1", "buttons play"}));

    log.clear();
    setState(PlayState::Stopped);
    startPlayback(project, links, true);  // sync started us: it needs no telling
    EXPECT_EQ(log, (Log{"structure off", "wake in state 1", "buttons play"}));

    log.clear();
    setState(PlayState::Stopped);
    startRecording(project, links);
    EXPECT_EQ(log, (Log{"structure off", "sync start", "wake in state 2", "buttons rec"}));
}

// Quitting and Starting block a start as well, so the commands must test for Stopped and not just
// for the two running states.
TEST_F(TransportCommandsTest, StartingWhileNotStoppedDoesNothing) {
    for (PlayState running :
         {PlayState::Playing, PlayState::Recording, PlayState::Quitting, PlayState::Starting}) {
        setState(running);
        startPlayback(project, links, false);
        startPlayback(project, links, true);
        startRecording(project, links);
        EXPECT_EQ(state(), running);
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(TransportCommandsTest, StopWaitsForThePlayerThenReleasesRetiredPoints) {
    // Removing a point only retires it, as a running player might still be reading it. The count
    // is back at 0 once the wait has succeeded.
    AutomationPoint* point = project.automation.addAutomationPoint(0, 0, 0, 0, 10);
    project.automation.removeAutomationPoint(0, 0, 0, point);
    setState(PlayState::Playing);
    project.songPosition.store(3000);
    stopPlayback(project, links);
    // The state is Stopped before the wait begins, so that the player can see the request it is
    // being waited for.
    EXPECT_EQ(log, (Log{"wait in state 0", "sync stop", "buttons", "structure on"}));
    EXPECT_EQ(state(), PlayState::Stopped);
    EXPECT_EQ(position(), 3000);  // stopping keeps the position
    EXPECT_EQ(project.automation.retiredPointCount(), 0u);

    // Stopped already: nothing to do.
    log.clear();
    stopPlayback(project, links);
    EXPECT_TRUE(log.empty());
}

TEST_F(TransportCommandsTest, StoppingARecordingMarksExactlyTheNewSequences) {
    project.trackCount = 4;
    Sequence* old = test::addMarked(project, 0, 0, 1024);
    Sequence* first = addPending(1, 512);
    Sequence* second = addPending(3, 0);
    setState(PlayState::Recording);
    stopPlayback(project, links);

    EXPECT_EQ(player.pendingAtWait, 2);  // nothing went into the lists before the player left
    EXPECT_EQ(old->marked, 0);
    EXPECT_EQ(test::sequencesOf(project, 1), std::vector<Sequence*>{first});
    EXPECT_EQ(test::sequencesOf(project, 3), std::vector<Sequence*>{second});
    EXPECT_EQ(first->marked, 1);
    EXPECT_EQ(second->marked, 1);
    // The last track in order supplies the active sequence: second on track 3, although its start
    // at 0 lies before the 512 of first.
    EXPECT_EQ(project.activeSequence, second);
    EXPECT_TRUE(project.selection.somethingMarked);
    EXPECT_EQ(project.row(1).pendingSequence, nullptr);
    EXPECT_EQ(log, (Log{"wait in state 0", "rows", "info sequence", "scrollers", "sync stop",
                        "buttons", "structure on"}));
}

TEST_F(TransportCommandsTest, APlayerThatDoesNotStopInTimeLeavesTheListsAlone) {
    Sequence* pending = addPending(0, 0);
    AutomationPoint* point = project.automation.addAutomationPoint(0, 0, 0, 0, 10);
    project.automation.removeAutomationPoint(0, 0, 0, point);
    // A player that is not idle may still use the pending sequence and the retired point, so the
    // stop must neither move the one nor release the other.
    player.stopsInTime = false;
    setState(PlayState::Recording);
    stopPlayback(project, links);

    EXPECT_EQ(project.row(0).pendingSequence, pending);
    EXPECT_EQ(project.track(0).sequences, nullptr);
    EXPECT_EQ(project.automation.retiredPointCount(), 1u);
    // The transport shows stopped all the same.
    EXPECT_EQ(state(), PlayState::Stopped);
    EXPECT_EQ(log, (Log{"wait in state 0", "sync stop", "buttons", "structure on"}));
}

TEST_F(TransportCommandsTest, StopTwiceRewindsToTheLoopStartThenToZero) {
    project.loop.start = 1024;  // bar 2
    addMarker(project, MarkerType::Text, 2048, 0, 0);
    setState(PlayState::Playing);
    project.songPosition.store(2300);  // played on from bar 3

    // The first call finds the song playing and only stops it. The next goes back to the loop
    // start, and the one after that, already standing there, to 0.
    stopOrRewind(project, links);
    EXPECT_EQ(state(), PlayState::Stopped);
    EXPECT_EQ(position(), 2300);
    log.clear();
    stopOrRewind(project, links);
    EXPECT_EQ(position(), 1024);
    EXPECT_EQ(project.positionMarkers.text->position, 0u);  // taken again at the new position
    EXPECT_EQ(log, (Log{"sync position 1024", "cursors", "positions"}));
    stopOrRewind(project, links);
    EXPECT_EQ(position(), 0);

    struct Case {
        Tick loopStart;
        Tick from;
        Tick to;
    };
    // The loop start is a target only from a position beyond it and only when it is above 0. From
    // 500 with the loop at 1024 the song goes to 0, as it does with a negative loop start.
    const Case cases[] = {{1024, 1024, 0}, {1024, 500, 0}, {-256, 500, 0}, {0, 500, 0}};
    for (const Case& c : cases) {
        project.loop.start = c.loopStart;
        project.songPosition.store(c.from);
        stopOrRewind(project, links);
        EXPECT_EQ(position(), c.to) << "loop start " << c.loopStart << " from " << c.from;
    }
}

TEST_F(TransportCommandsTest, LocateMovesThePositionAndScrollsTheViewWhenItLeavesIt) {
    // 64 visible beats: from the left tick, positions up to 54 beats in stay in view.
    struct Case {
        Tick left;
        Tick to;
        Tick position;
        Tick newLeft;
        const char* redraw;
    };
    // The 64 visible beats are 16384 ticks at 256 a beat, and 54 beats end at 13824. Scrolling
    // puts the target a third of the width from the left edge, rounded down to a beat: 100000 -
    // 5461 = 94539 gives 94464. For 4095 the result would be negative, so the view stops at 0.
    const Case cases[] = {
        {0, -5, 0, 0, "cursors"},
        {0, 13823, 13823, 0, "cursors"},
        {0, 13824, 13824, 8192, "arrange"},  // (13824 - 16384 / 3) with the low bits cleared
        {4096, 4095, 4095, 0, "arrange"},
        {4096, 4096, 4096, 4096, "cursors"},
        {0, 100000, 100000, 94464, "arrange"},
    };
    for (const Case& c : cases) {
        project.view.arrangeLeftTick = c.left;
        log.clear();
        locate(project, links, c.to);
        EXPECT_EQ(position(), c.position) << "to " << c.to;
        EXPECT_EQ(project.view.arrangeLeftTick, c.newLeft) << "to " << c.to;
        EXPECT_EQ(log, (Log{"sync position " + std::to_string(c.position), "positions", c.redraw}))
            << "to " << c.to;
    }
}

TEST_F(TransportCommandsTest, LocateWhileRunningMovesOnlyTheView) {
    Marker* later = addMarker(project, MarkerType::Text, 1024, 0, 0);
    project.songPosition.store(1500);
    setPositionMarkers(project);
    for (PlayState running : {PlayState::Playing, PlayState::Recording}) {
        setState(running);
        project.view.arrangeLeftTick = 0;
        log.clear();
        // The song position, its markers and the sync service must all be left alone here. The
        // view scrolls by the usual sum: 40000 - 5461 = 34539, rounded down to the beat at 34304.
        locate(project, links, 40000);
        EXPECT_EQ(position(), 1500);
        EXPECT_EQ(project.positionMarkers.text, later);
        EXPECT_EQ(project.view.arrangeLeftTick, beatFloor(40000 - 16384 / 3));
        EXPECT_EQ(log, Log{"arrange"});
    }
}

TEST_F(TransportCommandsTest, NumberKeysLocateToTheChoosersTextMarkers) {
    // The chooser lists text markers only, in list order: "Beginning" at 0 first.
    addMarker(project, MarkerType::Tempo, 512, 100, 0);
    // The tempo marker at 512 takes no number although it lies before this one, so this is entry
    // 1.
    Marker* verse = addMarker(project, MarkerType::Text, 1024, 0, 0);
    addMarker(project, MarkerType::Text, 2048, 0, 0);
    project.songPosition.store(700);

    locateToTextMarker(project, links, 1);
    EXPECT_EQ(position(), 1024);
    EXPECT_EQ(project.positionMarkers.text, verse);
    locateToTextMarker(project, links, 2);
    EXPECT_EQ(position(), 2048);
    locateToTextMarker(project, links, 0);
    EXPECT_EQ(position(), 0);
    project.songPosition.store(700);
    locateToTextMarker(project, links, 3);  // no such entry
    locateToTextMarker(project, links, -1);
    EXPECT_EQ(position(), 700);

    // Only the first 20 text markers are listed.
    for (int i = 3; i < 25; ++i)
        addMarker(project, MarkerType::Text, static_cast<std::uint32_t>(i * 1024), 0, 0);
    // There are now 25 text markers, from 0 up to 24 * 1024. Index 19 is the last of the 20
    // listed, and index 20 gives null although a marker exists at 20 * 1024.
    ASSERT_NE(chooserTextMarker(project, kChooserTextMarkers - 1), nullptr);
    EXPECT_EQ(chooserTextMarker(project, kChooserTextMarkers - 1)->position, 19u * 1024);
    EXPECT_EQ(chooserTextMarker(project, kChooserTextMarkers), nullptr);
}

}  // namespace
}  // namespace trelvo
