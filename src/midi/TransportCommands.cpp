/*
 * Moves the song between stopped, playing and recording and shifts its position, passing the news
 * to the player, the sync service and the observer. Both starts share one helper that acts only
 * from the stopped state. Stopping stores the new state first, then waits for the player to go
 * idle, and only after a successful wait touches pending sequences, retired points and the release
 * list. The song position is written only while the player is not running; during a run locate
 * changes just the view.
 */
#include "midi/TransportCommands.h"

#include <algorithm>
#include <cstdint>

#include "midi/PlayerControl.h"
#include "model/Markers.h"
#include "model/SequenceLifecycle.h"
#include "model/SequenceSelection.h"
#include "project/Project.h"

namespace trelvo {

namespace {

void start(Project& project, const TransportLinks& links, PlayState state, bool announce) {
    if (project.playState.load(std::memory_order_acquire) != PlayState::Stopped) return;
    ModelObserver& observer = project.observer();
    observer.enableStructureCommands(false);
    if (announce) links.sync.announceStart();
    // Stored before the wake, so that the woken player finds the new state; woken earlier, it
    // could still read Stopped.
    project.playState.store(state, std::memory_order_release);
    links.player.wakePlayer();
    observer.showTransportState(state == PlayState::Playing, state == PlayState::Recording);
}

// Every pending sequence goes into its track's list, marked, alone among
// the marked ones; the last one inserted becomes the active sequence.
void insertRecordedSequences(Project& project) {
    unmarkAllSequences(project);
    for (int track = 0; track < kMaxTracks; ++track) {
        Sequence* sequence = insertPendingSequence(project, track);
        // A track that yields no sequence is skipped. If none yields one, activeSequence keeps its
        // value, though the old marks are gone.
        if (sequence == nullptr) continue;
        sequence->marked = 1;
        project.activeSequence = sequence;
    }
    summarizeMarkedSequences(project);
    ModelObserver& observer = project.observer();
    observer.redrawFlaggedRows();
    observer.redrawInfoSequenceSection();
    observer.redrawScrollers();
}

// The song position moved while stopped.
void movePosition(Project& project, const TransportLinks& links, Tick position) {
    project.songPosition.store(position, std::memory_order_release);
    setPositionMarkers(project);
    links.sync.announcePosition(position);
}

}  // namespace

void startPlayback(Project& project, const TransportLinks& links, bool bySync) {
    start(project, links, PlayState::Playing, !bySync);
}

void startRecording(Project& project, const TransportLinks& links) {
    start(project, links, PlayState::Recording, true);
}

void stopPlayback(Project& project, const TransportLinks& links) {
    const PlayState was = project.playState.load(std::memory_order_acquire);
    if (was != PlayState::Playing && was != PlayState::Recording) return;
    project.playState.store(PlayState::Stopped, std::memory_order_release);
    // A timeout skips only this block: the stop is still announced and the structure commands come
    // back.
    if (links.player.waitUntilIdle(kStopTimeout)) {
        if (was == PlayState::Recording) insertRecordedSequences(project);
        project.automation.releaseRetiredPoints();
        project.listRelease.collect();
    }
    links.sync.announceStop();
    ModelObserver& observer = project.observer();
    observer.showTransportState(false, false);
    observer.enableStructureCommands(true);
}

void stopOrRewind(Project& project, const TransportLinks& links) {
    if (project.playerRunning()) {
        stopPlayback(project, links);
        return;
    }
    const Tick position = project.songPosition.load(std::memory_order_acquire);
    const Tick loopStart = project.loop.start;
    // With the loop start at 1920 and the position at 5000 the first call goes to 1920; the next
    // finds the position no longer behind the loop start and goes to 0.
    movePosition(project, links, loopStart >= 0 && loopStart < position ? loopStart : 0);
    project.observer().redrawCursorLines();
    project.observer().redrawPositionDisplays();
}

void locate(Project& project, const TransportLinks& links, Tick position) {
    position = std::max(position, Tick{0});
    ModelObserver& observer = project.observer();
    if (!project.playerRunning()) {
        movePosition(project, links, position);
        observer.redrawPositionDisplays();
    }
    ArrangeViewState& view = project.view;
    const std::int64_t left = view.arrangeLeftTick;
    const std::int64_t shown = std::int64_t{view.visibleBeats} * kTicksPerBeat;
    if (position < left || position >= left + shown - 10 * kTicksPerBeat) {
        // The mask rounds down to a multiple of 256: position 10000 with 7680 ticks shown gives
        // 10000 - 2560 = 7440, hence 7424. Near the song start the result can be negative, which
        // the next line raises to 0.
        const std::int64_t newLeft = (position - shown / 3) & ~std::int64_t{0xFF};
        view.arrangeLeftTick = static_cast<Tick>(std::max<std::int64_t>(newLeft, 0));
        observer.redrawArrange();
    } else {
        observer.redrawCursorLines();
    }
}

const Marker* chooserTextMarker(const Project& project, int n) {
    if (n < 0 || n >= kChooserTextMarkers) return nullptr;
    for (const Marker* m = project.markers.head(); m != nullptr; m = m->next) {
        if (m->type != MarkerType::Text) continue;
        // n counts down over text markers only, so n = 2 passes two of them and returns the third.
        if (n == 0) return m;
        --n;
    }
    return nullptr;
}

void locateToTextMarker(Project& project, const TransportLinks& links, int n) {
    if (const Marker* marker = chooserTextMarker(project, n))
        locate(project, links, static_cast<Tick>(marker->position));
}

}  // namespace trelvo
