#pragma once

#include <cstdint>

#include "model/SongUnits.h"

namespace trelvo {

// What the editor window shows, kept across sequences and saved with the
// project. Values come unchecked from files: the window clamps what it uses.
// Application thread only.
struct EditorViewState {
    std::int8_t editorMode = 0;        // 0 piano editor, 1 controller editor
    std::int16_t lowestWhiteKey = 14;  // lowest visible white key, 0..74
    std::uint16_t rowHeight = 12;      // white-key row in pixels, without the gap
    std::uint16_t firstLane = 0;       // topmost visible controller lane
    std::uint16_t laneHeight = 60;     // controller lane in pixels, without the gap
    Tick leftTick = 0;                 // left edge, a multiple of 64
    std::uint16_t zoom = 8;            // pixels per sixteenth
    std::uint8_t gridExponent = 6;     // 8 = 1/4 ... 4 = 1/64, 0 = free
    std::int8_t lengthIndex = 2;       // new notes: 0 = 1/1 ... 5 = 1/32
};

}  // namespace trelvo
