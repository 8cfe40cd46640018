#pragma once

#include <memory>

#include "project/HistoryStep.h"

namespace trelvo {

class Project;

// The captures of the project's smaller parts, each taken before a command
// and compared with the project after it: what changed becomes a change of
// the step, none when nothing did.

// The song's own values (name, loop, SMPTE start and frame rate, the
// metronome, the ports' thru switches, latencies and instrument slots) and
// the markers with the tempo map.
class SongValuesCapture {
public:
    SongValuesCapture();
    ~SongValuesCapture();
    SongValuesCapture(const SongValuesCapture&) = delete;
    SongValuesCapture& operator=(const SongValuesCapture&) = delete;

    // Without the markers when `markers` is false: they are then neither
    // compared nor put back.
    void capture(const Project& project, bool markers = true);
    std::unique_ptr<HistoryChange> takeChange(const Project& project);
    // Whether takeChange would give a change now.
    bool changedFrom(const Project& project) const;

    struct State;

private:
    std::unique_ptr<State> before_;
    bool markers_ = true;
};

// The mixer's values on every port and channel (volume, panorama, the knobs'
// controllers and values, the mutes).
class MixerCapture {
public:
    MixerCapture();
    ~MixerCapture();
    MixerCapture(const MixerCapture&) = delete;
    MixerCapture& operator=(const MixerCapture&) = delete;

    void capture(const Project& project);
    std::unique_ptr<HistoryChange> takeChange(const Project& project);

    struct State;

private:
    std::unique_ptr<State> before_;
};

// Every automation curve's points.
class AutomationCapture {
public:
    AutomationCapture();
    ~AutomationCapture();
    AutomationCapture(const AutomationCapture&) = delete;
    AutomationCapture& operator=(const AutomationCapture&) = delete;

    void capture(const Project& project);
    std::unique_ptr<HistoryChange> takeChange(const Project& project);

    struct State;

private:
    std::unique_ptr<State> before_;
};

}  // namespace trelvo
