#include "model/AppendEvent.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "catalog/Catalog.h"
#include "model/ChannelMessages.h"
#include "model/EventList.h"
#include "model/SequenceLifecycle.h"
#include "model/Song.h"

namespace trelvo {

namespace {

constexpr int kSequenceMemoryText = 59;
constexpr int kEventBlockMemoryText = 173;
constexpr std::int16_t kLastSlot = kEventsPerBlock - 1;

// The pending sequence of the track with the append cursor on it, creating it
// when there is none. A sequence that came without its first block is given
// up at once, so that the next event tries afresh rather than finding a
// sequence it can never store into.
Sequence* pendingSequenceOf(Song& project, int track, Tick position) {
    TrackRowState& row = project.row(track);
    if (row.pendingSequence != nullptr) return row.pendingSequence;
    Sequence* sequence = newSequence(project, track, position, true);
    if (sequence == nullptr) return nullptr;
    if (sequence->events == nullptr) {
        freeSequence(sequence);
        return nullptr;
    }
    row.pendingSequence = sequence;
    project.track(track).playCursor = {sequence->events, 0};
    return sequence;
}

// Relative to the sequence start; positions that a damaged file spreads
// further apart than 32 bits reach are held at the limit.
Tick relativePosition(Tick position, Tick start) {
    const std::int64_t relative = std::int64_t{position} - start;
    return static_cast<Tick>(std::clamp<std::int64_t>(relative, std::numeric_limits<Tick>::min(),
                                                      std::numeric_limits<Tick>::max()));
}

// A zero-filled block linked after `last`; false, with `last` still the
// last block, when memory is short.
bool linkNewBlock(EventBlock& last) {
    EventBlock* block = allocEventBlock();
    if (block == nullptr) return false;
    last.next = block;
    block->previous = &last;
    return true;
}

}  // namespace

// After the block that should follow a full slot 63 could not be had, the
// cursor stays on that slot: the list is full, its 64th slot is its last
// event. The next event for the same pending sequence first tries the block
// again; only when that fails too is the event dropped and failure reported,
// with the block message of that attempt. Stored events are never
// overwritten, and the cursor never leaves the block's 64 slots. The event
// that filled slot 63 stays stored even when the call that wrote it reports
// failure for the missing block.
StoreResult storeEvent(Song& project, int track, Tick position, std::uint8_t status,
                       std::uint8_t data1, std::uint8_t data2) {
    // Only channel messages enter an event list; a status below 0x80 would be
    // taken for the end marker.
    if (!isChannelStatus(status)) return StoreResult::NotChannelMessage;
    if ((status & 0xF0) == 0x90 && data2 == 0)
        status = static_cast<std::uint8_t>(0x80 | (status & 0x0F));

    Sequence* pending = pendingSequenceOf(project, track, position);
    if (pending == nullptr) return StoreResult::NoSequenceMemory;

    EventSlot& cursor = project.track(track).playCursor;
    if (cursor.block == nullptr) {
        // Cleared behind the pending sequence's back: find its end again; a
        // full list keeps the cursor on its last slot.
        cursor = findEndOfList(pending->events);
        cursor.slot = std::min(cursor.slot, kLastSlot);
    }
    auto slotAt = [&cursor]() -> Event& {
        return cursor.block->slots[static_cast<std::size_t>(cursor.slot)];
    };
    if (cursor.slot == kLastSlot && !slotAt().isEndMarker()) {
        if (!linkNewBlock(*cursor.block)) return StoreResult::NoBlockMemory;
        cursor = {cursor.block->next, 0};
    }

    slotAt() = Event{relativePosition(position, pending->start), status, data1, data2};
    if (pending->end < position) pending->end = beatCeil(position);

    if (cursor.slot < kLastSlot) {
        ++cursor.slot;
        return StoreResult::Stored;
    }
    if (!linkNewBlock(*cursor.block)) return StoreResult::NoBlockMemory;
    cursor = {cursor.block->next, 0};
    return StoreResult::Stored;
}

int storeResultText(StoreResult result) {
    switch (result) {
        case StoreResult::NoSequenceMemory:
            return kSequenceMemoryText;
        case StoreResult::NoBlockMemory:
            return kEventBlockMemoryText;
        case StoreResult::Stored:
        case StoreResult::NotChannelMessage:
            break;
    }
    return 0;
}

bool appendEvent(Song& project, int track, Tick position, std::uint8_t status, std::uint8_t data1,
                 std::uint8_t data2) {
    const StoreResult result = storeEvent(project, track, position, status, data1, data2);
    if (const int text = storeResultText(result); text != 0)
        project.requester().showMessage(catalogText(text));
    return result == StoreResult::Stored;
}

}  // namespace trelvo
