/*
 * Applies single edits to the song, a track or the transport switches: the value is stored in the
 * project first, then the observer is told which parts of the display to refresh. Song length and
 * track shift also report whether anything changed, and an unchanged value causes no redraw. The
 * transport switches live in the metronome, the loop, the view and an output port, and the setter
 * and getter pick the same field for each.
 */
#include "project/PanelCommands.h"

#include <algorithm>

#include "project/MixerCommands.h"

namespace trelvo {

void setSongName(Project& project, std::string_view name) {
    project.name.assign(name);
    project.observer().redrawInfoSongSection();
}

bool setSongLength(Project& project, int beats) {
    // Clamping comes before the comparison, so asking for more than kMaxSongLength when the song
    // already has that length returns false.
    beats = std::clamp(beats, kMinSongLength, kMaxSongLength);
    if (beats == project.songLength) return false;
    project.songLength = static_cast<std::uint16_t>(beats);
    ModelObserver& observer = project.observer();
    observer.redrawBarRuler();  // and with it the overview
    observer.redrawScrollers();
    observer.redrawInfoSongSection();
    return true;
}

void setTrackName(Project& project, int track, std::string_view name) {
    project.track(track).name.assign(name);
    project.observer().redrawTrackHeader(track);
    project.observer().redrawInfoTrackSection();
}

void setTrackOutput(Project& project, int track, int port, int channel) {
    Track& t = project.track(track);
    t.port = static_cast<std::uint8_t>(std::clamp(port, 0, kOutputPorts - 1));
    // kNoFixedChannel is itself a storable value, unlike kOutputPorts, which lies one past the
    // last port.
    t.channel = static_cast<std::uint8_t>(std::clamp<int>(channel, 0, kNoFixedChannel));
    // Needs the new port and channel already stored, as the strips are rebuilt after such a
    // change.
    rebuildStrips(project);
    ModelObserver& observer = project.observer();
    observer.redrawTrackHeader(track);
    // Thru is read from the active track's port, so moving that track to another port can change
    // the switch shown.
    observer.updateTransportSwitches();
    observer.redrawInfoTrackSection();
}

bool setTrackShift(Project& project, int track, int shift) {
    shift = std::clamp(shift, -kMaxTrackShift, kMaxTrackShift);
    Track& t = project.track(track);
    if (shift == t.shift) return false;
    t.shift = static_cast<std::int16_t>(shift);
    project.observer().redrawTrackHeader(track);
    project.observer().redrawInfoTrackSection();
    return true;
}

namespace {

// Thru belongs to the port, so tracks sharing a port share the switch.
OutputPort& activePort(Project& project) {
    return project.ports.output(project.track(project.activeTrack).port);
}

}  // namespace

void setTransportSwitch(Project& project, TransportSwitch which, bool on) {
    const std::uint16_t value = on ? 1 : 0;
    switch (which) {
        case TransportSwitch::ClickWhileRecording:
            project.metronome.clickWhileRecording = value;
            break;
        case TransportSwitch::ClickWhilePlaying:
            project.metronome.clickWhilePlaying = value;
            break;
        case TransportSwitch::Loop:
            project.loop.enabled = value;
            break;
        case TransportSwitch::Follow:
            project.view.followSwitch = value;
            break;
        case TransportSwitch::Thru:
            activePort(project).thru = value;
            break;
    }
    project.observer().updateTransportSwitches();
}

bool transportSwitch(const Project& project, TransportSwitch which) {
    switch (which) {
        case TransportSwitch::ClickWhileRecording:
            return project.metronome.clickWhileRecording != 0;
        case TransportSwitch::ClickWhilePlaying:
            return project.metronome.clickWhilePlaying != 0;
        case TransportSwitch::Loop:
            return project.loop.enabled != 0;
        case TransportSwitch::Follow:
            return project.view.followSwitch != 0;
        case TransportSwitch::Thru:
            // Looks the port up directly because activePort takes a mutable project.
            return project.ports.output(project.track(project.activeTrack).port).thru != 0;
    }
    // Reached only for a value that no case names, since each case returns.
    return false;
}

}  // namespace trelvo
