#include "project/ProjectReset.h"

#include "catalog/Catalog.h"
#include "model/Markers.h"
#include "model/SequenceCommands.h"
#include "model/SequenceLifecycle.h"
#include "model/SequenceSelection.h"
#include "model/Tracks.h"
#include "project/Project.h"

namespace trelvo {

void clearProject(Project& project) {
    // Its steps refer to the sequences that are about to go.
    project.history.clear();
    project.observer().historyChanged();
    makeClipboardReal(project);
    freeMarkers(project);
    project.sysex.clearSysExLibrary();
    // The editor hears of every sequence while all are still there.
    for (int track = 0; track < kMaxTracks; ++track) {
        for (const Sequence* s = project.track(track).sequences; s != nullptr; s = s->next) {
            project.observer().closeEditorFor(*s);
        }
    }
    for (int track = 0; track < kMaxTracks; ++track) {
        releaseTrackSequences(project, track);
        TrackRowState& row = project.row(track);
        if (row.pendingSequence != nullptr) {
            freeSequence(row.pendingSequence);
            row.pendingSequence = nullptr;
        }
    }
    project.activeSequence = nullptr;
    project.transformers.clearTransformers();
    project.automation.clearAutomation();
    project.samplerProjectPath.clear();
    // Whatever the ports last sounded belongs to the song that goes.
    project.ports.clearNoteStates();
}

void resetProjectToDefaults(Project& project) {
    resetAllTracks(project);
    for (int track = 0; track < kMaxTracks; ++track)
        project.row(track) = TrackRowState{};
    project.name.assign(catalogText(75));
    project.trackCount = 1;
    project.activeTrack = 0;
    project.songLength = 100;
    project.samplerProjectPath.clear();
    project.loop.start = 0;
    project.loop.end = 4096;
    project.mixer.resetMixer();
    project.sync.connected = 0;  // the engine disconnects the service itself
    project.currentMarkers = {};
    project.positionMarkers = {};
}

void newProject(Project& project) {
    resetProjectToDefaults(project);
    // The markers come after the reset because the reset empties both marker sets.
    addDefaultMarkers(project);
    setPositionMarkers(project);
    clearSelectionSummary(project);
    // addSysExGroup gives null when memory is refused, and null is then passed on as the current
    // group.
    project.sysex.setCurrentGroup(project.sysex.addSysExGroup(catalogText(76)));
    project.activeTrack = 0;
}

}  // namespace trelvo
