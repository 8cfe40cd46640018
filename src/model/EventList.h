#pragma once

#include <cstddef>

#include "model/Event.h"

namespace trelvo {

class Song;

// A zero-filled block with no links, or none when memory is short (no message).
EventBlock* allocEventBlock();

// Links a zero-filled block after `last`. On failure shows "Not enough memory
// for event block\n<Sequenzen>" and returns false; `last` stays the last block.
bool appendEventBlock(Song& project, EventBlock& last);

// Releases every block after `block`, which becomes the last.
void truncateEventList(EventBlock& block);

// A copy of the list, marks included; when memory runs out part-way, shows
// the event block message and returns the copy made so far (none when not
// even the first block could be had).
EventBlock* copyEventList(Song& project, const EventBlock* first);

// A complete copy of the list into `copy` (none for none). When memory runs
// out part-way, shows the event block message, releases what it got and
// returns false with `copy` none.
bool copyWholeEventList(Song& project, const EventBlock* first, EventBlock*& copy);

// Releases the list from `first` on; none is fine.
void freeEventList(EventBlock* first);

// Walks a list in the order every operation uses: slot after slot, block
// after block, up to the end marker or the last slot of the last block.
//
//     for (EventWalker walk(sequence.events); !walk.done(); walk.advance()) {
//         Event& event = walk.event();
//     }
class EventWalker {
public:
    explicit EventWalker(EventBlock* first) : at_{first, 0} {}
    explicit EventWalker(EventSlot at) : at_(at) {}

    bool done() const { return at_.block == nullptr || at_.block->slots[index()].isEndMarker(); }
    Event& event() const { return at_.block->slots[index()]; }
    const EventSlot& slot() const { return at_; }

    void advance() {
        if (++at_.slot == kEventsPerBlock) at_ = {at_.block->next, 0};
    }

private:
    std::size_t index() const { return static_cast<std::size_t>(at_.slot); }

    EventSlot at_;
};

// The slot of the end marker, or one past the last slot of a full last block
// (slot 64 of that block); {none, 0} for a list without blocks.
EventSlot findEndOfList(EventBlock* first);

// Number of events before the end.
std::size_t countEvents(const EventBlock* first);

}  // namespace trelvo
