#pragma once

#include <cstdint>

#include "model/SongUnits.h"

namespace trelvo {

// What of the song the arrange window shows; operations that bring a track
// or a position into view change it and ask for redraws. The visible rows
// and beats follow the window; the rest is saved with the project, unchecked:
// the window clamps what it uses.
struct ArrangeViewState {
    int firstVisibleTrack = 0;  // firstTrack
    int visibleRows = 10;
    Tick arrangeLeftTick = 0;  // a whole beat
    int visibleBeats = 64;
    std::uint16_t trackHeight = 32;       // pixels per track row
    std::uint16_t arrangeZoom = 32;       // pixels per four beats
    std::uint16_t nameColumnWidth = 160;  // the track-header column in pixels
    std::uint16_t followSwitch = 0;       // the view follows the song position
};

}  // namespace trelvo
