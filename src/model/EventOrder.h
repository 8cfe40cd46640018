#pragma once

#include <cstdint>

#include "model/Event.h"
#include "model/SongUnits.h"

namespace trelvo {

class Song;
struct Sequence;

// The primitives that keep an event list in position order; events with
// equal positions keep the order in which they were added.

// Inserts an event (position relative to the sequence start) after every
// event at or before its position. With the track's fixed channel the status
// is ORed with it. Returns the stored event, or none for a sequence without
// an event list or when a needed block can't be had (with a message).
Event* insertEvent(Song& project, Sequence& sequence, Tick position, std::uint8_t status,
                   std::uint8_t data1, std::uint8_t data2, std::uint16_t marked);

// Removes the marked events, keeping the order of the rest; releases the
// blocks after the one that then holds the end marker.
void deleteMarkedEvents(Sequence& sequence);

// Sorts by position, stably: the order of an adjacent-swap sort that swaps
// only strictly greater positions, in O(n log n) and linear time when the
// list is already sorted.
void sortEvents(Sequence& sequence);

// Adds delta to every event's position.
void shiftEvents(Sequence& sequence, Tick delta);

}  // namespace trelvo
