#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "common/RelaxedAtomic.h"
#include "model/ArrangeViewState.h"
#include "model/EventListRelease.h"
#include "model/MarkerList.h"
#include "model/Metronome.h"
#include "model/ModelObserver.h"
#include "model/SelectionSummary.h"
#include "model/SequenceClipboard.h"
#include "model/SongUnits.h"
#include "model/SyncSettings.h"
#include "model/Track.h"
#include "platform/midi/MidiOutput.h"
#include "platform/ui/Requester.h"

namespace trelvo {

// The player's state: 0 stopped, 1 playing, 2 recording, -1 quitting,
// -128 before start-up has finished.
enum class PlayState : std::int8_t {
    Stopped = 0,
    Playing = 1,
    Recording = 2,
    Quitting = -1,
    Starting = -128,
};

// The player reads it on every pass while the transport bar and the settings
// window change it, so each field is a relaxed atomic.
struct LoopRange {
    RelaxedAtomic<Tick> start = 0;
    RelaxedAtomic<Tick> end = 4096;
    RelaxedAtomic<std::uint16_t> enabled = 0;  // the loop switch
};

// The markers in force at one position: for the edit position (current
// markers) and for the song position (position markers).
struct MarkersInForce {
    Marker* tempo = nullptr;
    Marker* signature = nullptr;
    Marker* text = nullptr;
};

// The song itself: tracks, sequences, markers, positions, the play state and
// the arrange view (the track commands scroll it), what the model's
// operations work on. The requester, the
// observer and the MIDI output are how the operations reach the user and the
// world outside the model; they outlive the song. The program-wide state
// around it (ports, mixer, SysEx, instruments) is Project's, one layer up.
//
// Owns every sequence reachable from it: those in the track lists, in the
// pending slots and in the clipboard, and the markers.
class Song {
public:
    Song();  // shows nothing, tells nobody, sends nothing: for tools and tests
    Song(Requester& requester, ModelObserver& observer);
    Song(Requester& requester, ModelObserver& observer, MidiOutput& midiOutput);
    ~Song();
    Song(const Song&) = delete;
    Song& operator=(const Song&) = delete;

    Requester& requester() const { return *requester_; }
    ModelObserver& observer() const { return *observer_; }
    MidiOutput& midiOutput() const { return *midiOutput_; }
    // For a MIDI node made after the project (it stamps arrivals with the
    // project's song position). Application thread, player stopped.
    void setMidiOutput(MidiOutput& output) { midiOutput_ = &output; }

    // Commands that restructure sequence lists are refused while this holds:
    // the player walks the lists without a lock.
    bool playerRunning() const {
        const auto state = playState.load(std::memory_order_acquire);
        return state == PlayState::Playing || state == PlayState::Recording;
    }

    Name name;                    // the song's name, "Unnamed" in a new project
    PathText samplerProjectPath;  // the sampler project linked to the song
    PathText projectPath;         // the song's file; empty for a new, imported or unsaved song
    PathText midiFilePath;        // the file of the last SMF import or export
    PathText sysexFilePath;       // the file of the last raw SysEx load or save

    std::array<Track, kMaxTracks> tracks;
    std::array<TrackRowState, kMaxTracks> rows;
    std::uint8_t trackCount = 1;  // 1..128 tracks in use
    RelaxedAtomic<std::int16_t> activeTrack =
        0;  // the thru task reads it while the user changes it

    MarkerList markers;
    MarkersInForce currentMarkers;
    MarkersInForce positionMarkers;
    SongTime smpteStart = 0;          // time that tick 0 corresponds to
    std::uint8_t frameRateIndex = 0;  // 0 = 24, 1 = 25, 2 = 30 frames per second
    std::uint16_t songLength = 100;   // in beats

    LoopRange loop;
    Tick editPosition = 0;
    Sequence* activeSequence = nullptr;
    std::atomic<Tick> songPosition{0};
    std::atomic<PlayState> playState{PlayState::Stopped};
    // Event lists put out of sequences, until the player has let go of them.
    EventListRelease listRelease;

    SequenceClipboard clipboard;
    SelectionSummary selection;
    ArrangeViewState view;
    Metronome metronome;
    SyncSettings sync;

    Track& track(int index) { return tracks[static_cast<std::size_t>(index)]; }
    const Track& track(int index) const { return tracks[static_cast<std::size_t>(index)]; }
    TrackRowState& row(int index) { return rows[static_cast<std::size_t>(index)]; }
    int lastTrack() const { return trackCount - 1; }

private:
    Requester* requester_;
    ModelObserver* observer_;
    MidiOutput* midiOutput_;
};

}  // namespace trelvo
