#pragma once

#include <cstdint>

#include "common/RelaxedAtomic.h"

namespace trelvo {

// The click the player sounds. The settings window and the transport
// switches change it while the player reads it, so every field is atomic.
struct Metronome {
    RelaxedAtomic<std::uint8_t> clickPort = 0;     // output port 0..15
    RelaxedAtomic<std::uint8_t> clickChannel = 9;  // 0..15
    RelaxedAtomic<std::int8_t> mainKey = 76;
    RelaxedAtomic<std::int8_t> mainVelocity = 127;
    RelaxedAtomic<std::int8_t> sideKey = 77;
    RelaxedAtomic<std::int8_t> sideVelocity = 100;
    // A click every 2^n ticks, n in the low 6 bits: 7 eighths ... 10 bars.
    RelaxedAtomic<std::uint16_t> clickGrid = 8;
    RelaxedAtomic<std::uint16_t> clickWhileRecording = 1;
    RelaxedAtomic<std::uint16_t> clickWhilePlaying = 0;

    int gridExponent() const { return clickGrid.load() & 0x3F; }
};

}  // namespace trelvo
