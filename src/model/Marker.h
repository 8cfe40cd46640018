#pragma once

#include <cstdint>

#include "common/FixedString.h"
#include "model/SongUnits.h"

namespace trelvo {

enum class MarkerType : std::uint8_t { Tempo = 0, Signature = 1, Text = 2 };

// One tempo, signature or text marker of the song's single marker list.
struct Marker {
    Marker* previous = nullptr;
    Marker* next = nullptr;
    std::uint32_t position = 0;  // absolute tick, compared unsigned
    MarkerType type = MarkerType::Tempo;
    std::uint16_t value = 0;  // tempo: beats per minute; signature: its bar number (computed)
    std::uint16_t beats = 0;  // signature: beats per bar
    SongTime time = 0;        // tempo: time of the marker in 1/600 s (computed)
    Name text;                // text markers only
};

}  // namespace trelvo
