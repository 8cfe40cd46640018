#pragma once

#include <array>
#include <cstdint>

#include "model/SongUnits.h"

namespace trelvo {

// One MIDI channel message of an event list. A status of 0 is the end marker.
struct Event {
    Tick position = 0;  // relative to the start of the owning sequence; may be negative
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    std::uint16_t marked = 0;  // selected in the editor; not saved

    bool isEndMarker() const { return status == 0; }
    std::uint8_t kind() const { return status & 0xF0; }
    std::uint8_t channel() const { return status & 0x0F; }
    bool isNoteOn() const { return kind() == 0x90; }
    bool isNoteOff() const { return kind() == 0x80; }
    bool isControlChange() const { return kind() == 0xB0; }
};

inline constexpr int kEventsPerBlock = 64;

// Events are stored in fixed blocks of 64, chained both ways; an event list is
// the chain starting at a sequence's first block. Blocks come zero-filled, so
// every slot not yet written is an end marker. The list ends at the first end
// marker, or after slot 63 of a block without a next block.
struct EventBlock {
    std::array<Event, kEventsPerBlock> slots{};
    EventBlock* previous = nullptr;
    EventBlock* next = nullptr;
};

// A position in an event list: a block and a slot in it.
struct EventSlot {
    EventBlock* block = nullptr;
    std::int16_t slot = 0;

    bool operator==(const EventSlot&) const = default;
};

}  // namespace trelvo
