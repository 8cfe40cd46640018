#pragma once

namespace trelvo {

struct Sequence;

// What the song model asks of the world outside it: the MIDI engine sends and
// silences, the windows redraw and close. Every call runs on the application
// thread. The default implementations do nothing, so an observer overrides
// only what it serves, and a model without windows or ports works as is.
class ModelObserver {
public:
    virtual ~ModelObserver() = default;

    // MIDI engine
    virtual void sendTrackProgram(int /*track*/) {}  // bank select and program of a track
    virtual void silenceTrack(int /*track*/) {}      // notes of a track that are sounding

    // Arrange window and info panel
    virtual void redrawTrackHeader(int /*track*/) {}  // drawn active when it is the active track
    virtual void redrawArrange() {}                   // every row and header
    virtual void redrawFlaggedRows() {}               // the rows with a redraw request
    virtual void redrawInfoSongSection() {}
    virtual void redrawInfoTrackSection() {}
    virtual void refreshTransformers() {}  // the transformer list was built anew
    virtual void refreshSysEx() {}         // the SysEx library was built anew
    virtual void redrawInfoSequenceSection() {}
    virtual void redrawScrollers() {}
    virtual void redrawMarkerLanes() {}
    virtual void redrawBarRuler() {}
    virtual void updateTransportSwitches() {}

    // The main window's title shows the project's file (or the MIDI file).
    virtual void updateTitle() {}
    // The project history changed (a step recorded, undone or redone, the
    // history cleared, the project saved): the Edit menu's labels and the
    // title's unsaved-changes mark.
    virtual void historyChanged() {}
    // After a project was loaded, imported or started anew: every window
    // shows the song again (arrange, positions, info panel, text-marker
    // chooser, SysEx lists, transport switches, mixer strips).
    virtual void refreshAll() {}
    // The song is now what a file holds, or a new song: it was saved to its
    // project path, loaded, imported or started anew. Nothing of it is
    // unsaved (the recovery copy of an earlier state is of no more use).
    virtual void songMatchesItsFile() {}
    // The transport: stop playing or recording.
    virtual void stopPlayback() {}
    // The Sequence(s) menu and the Track menu's Add and Duplicate: disabled
    // while the player runs, since they restructure the lists it walks.
    virtual void enableStructureCommands(bool /*enabled*/) {}
    // The Play and Rec buttons shown active or not.
    virtual void showTransportState(bool /*playing*/, bool /*recording*/) {}
    // The song position moved while stopped: the position displays (bar,
    // time, markers) and the cursor lines in the arrange and editor.
    virtual void redrawPositionDisplays() {}
    virtual void redrawCursorLines() {}

    // An undo or a redo put back song values (the ports' latency and
    // instruments, the sampler project, the metronome, SMPTE) or mixer
    // values: the windows that show them show them afresh (the project
    // settings; the mixer's strips marked changed, its knob names).
    virtual void songValuesRestored() {}
    virtual void mixerValuesRestored() {}

    // Editor window: closes it when it shows this sequence.
    virtual void closeEditorFor(const Sequence& /*sequence*/) {}

protected:
    ModelObserver() = default;
    ModelObserver(const ModelObserver&) = default;
    ModelObserver& operator=(const ModelObserver&) = default;
};

// An observer that serves nothing.
class SilentObserver final : public ModelObserver {};

}  // namespace trelvo
