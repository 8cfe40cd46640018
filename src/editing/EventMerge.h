#pragma once

#include <cstddef>
#include <cstdint>

#include "model/Event.h"

namespace trelvo {

class Project;
struct Sequence;

// What insertEvent ORs into a status: the channel of the sequence's track
// when it has a fixed one, else 0.
std::uint8_t insertedChannelBits(const Project& project, const Sequence& sequence);

// Adds blocks so that `count` more events fit in the list with its end marker
// behind them. False, with the event block message shown once, when a block
// can't be had; the blocks added so far stay (they lie past the end marker).
bool reserveEventSlots(Project& project, Sequence& sequence, std::size_t count);

// Inserts events into a position-ordered list with the result of calling
// insertEvent for each in turn: every new event goes behind the events of
// its position, several new ones of one position in their given order. The
// new events must be ordered by position; the track's fixed channel is ORed
// into their status. One backward merge, linear in the list's length. False,
// with nothing inserted, when the blocks can't be had (see reserveEventSlots).
bool insertSortedEvents(Project& project, Sequence& sequence, const Event* added,
                        std::size_t count);

// True when no event has a smaller position than the one before it.
bool isPositionOrdered(const EventBlock* first);

}  // namespace trelvo
