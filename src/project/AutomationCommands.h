#pragma once

#include <optional>

namespace trelvo {

class Mixer;
class Project;
struct Track;

// One curve of the automation table.
struct CurveAddress {
    int port = 0;
    int channel = 0;
    int type = 0;
    bool operator==(const CurveAddress&) const = default;
};

// The curve a track shows in its row: the type of its automation lane on its
// port and channel. None when it shows no lane, and for a track without a
// fixed channel, which has no curves of its own.
std::optional<CurveAddress> shownCurve(const Track& track);

// The controller a curve sends: 7 for volume, 10 for panorama, the mixer
// knob's controller for the knob types; none for a knob without a controller.
std::optional<int> automationController(const Mixer& mixer, const CurveAddress& curve);

// The commands below run on the application thread.

// Asks every track in use on the port and channel to redraw its row (2) when
// it shows an automation lane, else its header (3), which shows whether the
// track has automation. Only sets the requests.
void requestAutomationRedraw(Project& project, int port, int channel);

// "Convert to Sequence": the curve the track shows becomes control changes
// on channel 1 (the track's channel applies when played) of a new marked
// sequence of the track, from the first point's beat to the last point,
// one every 32 ticks at most and only where the value changes. Nothing
// happens while the player runs, without a shown curve, for an empty or
// one-point curve or a knob without a controller. Before the first point
// the first point's value holds. A memory shortage stops the conversion
// (appendEvent shows it); what was converted so far becomes the sequence.
void convertToSequence(Project& project, int track);

// "Get from Sequences": rebuilds the shown curve over the spans of the
// track's marked sequences from the control changes of the curve's
// controller in them, one point per beat where the value changes and
// straight runs joined into one line. Shows "The automation you want to
// convert to must be selected" without a lane, and "There were no fitting
// controller events in marked sequences", leaving the curve unchanged, when
// no marked sequence holds such a control change (also for a track without
// a fixed channel and for a knob without a controller). Beats before the
// first fitting control change get no point. Nothing happens while the
// player runs.
void getFromSequences(Project& project, int track);

}  // namespace trelvo
