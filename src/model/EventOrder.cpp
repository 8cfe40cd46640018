#include "model/EventOrder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

#include "model/EventList.h"
#include "model/EventListAppender.h"
#include "model/Sequence.h"
#include "model/Song.h"
#include "platform/memory/Allocation.h"

namespace trelvo {

namespace {

constexpr std::int16_t kLastSlot = kEventsPerBlock - 1;

Event& at(EventSlot slot) {
    return slot.block->slots[static_cast<std::size_t>(slot.slot)];
}

// The slot after or before one; none when there is none.
EventSlot following(EventSlot slot) {
    if (slot.slot < kLastSlot) return {slot.block, static_cast<std::int16_t>(slot.slot + 1)};
    return {slot.block->next, 0};
}

EventSlot preceding(EventSlot slot) {
    if (slot.slot > 0) return {slot.block, static_cast<std::int16_t>(slot.slot - 1)};
    return {slot.block->previous, kLastSlot};
}

bool hasFixedChannel(const Song& project, const Sequence& sequence) {
    return sequence.track >= 0 && sequence.track < kMaxTracks &&
           project.track(sequence.track).hasFixedChannel();
}

// The slot that becomes free for a new event at the end of the list, with an
// end marker behind it; a block is added when the end marker would leave the
// last block, or when a full last block has none. None when that block can't
// be had.
EventSlot openSlotAtEnd(Song& project, EventBlock* first) {
    EventSlot end = findEndOfList(first);
    if (end.slot == kEventsPerBlock) {
        if (!appendEventBlock(project, *end.block)) return {};
        return {end.block->next, 0};
    }
    if (end.slot == kLastSlot && end.block->next == nullptr &&
        !appendEventBlock(project, *end.block))
        return {};
    // Slots behind an end marker may hold events left by a deletion.
    at(following(end)) = Event{};
    return end;
}

bool isSorted(EventBlock* first) {
    EventWalker walk(first);
    if (walk.done()) return true;
    Tick previous = walk.event().position;
    for (walk.advance(); !walk.done(); walk.advance()) {
        if (walk.event().position < previous) return false;
        previous = walk.event().position;
    }
    return true;
}

// The adjacent-swap sort, in place: only for when no room can be had to sort
// in; quadratic in the number of events out of order.
void sortBySwapping(EventBlock* first) {
    const EventSlot start{first, 0};
    EventSlot slot = start;
    while (!at(slot).isEndMarker()) {
        const EventSlot successor = following(slot);
        if (successor.block == nullptr || at(successor).isEndMarker()) return;
        if (at(slot).position > at(successor).position) {
            std::swap(at(slot), at(successor));
            if (slot != start) slot = preceding(slot);
        } else {
            slot = successor;
        }
    }
}

}  // namespace

Event* insertEvent(Song& project, Sequence& sequence, Tick position, std::uint8_t status,
                   std::uint8_t data1, std::uint8_t data2, std::uint16_t marked) {
    if (sequence.events == nullptr) return nullptr;
    EventSlot hole = openSlotAtEnd(project, sequence.events);
    if (hole.block == nullptr) return nullptr;

    // Later events move up one slot each, from the end backwards.
    for (EventSlot before = preceding(hole);
         before.block != nullptr && at(before).position > position; before = preceding(before)) {
        at(hole) = at(before);
        hole = before;
    }

    if (hasFixedChannel(project, sequence))
        status = static_cast<std::uint8_t>(status | project.track(sequence.track).channel.load());
    Event& event = at(hole);
    event = Event{position, status, data1, data2, marked};
    return &event;
}

void deleteMarkedEvents(Sequence& sequence) {
    if (sequence.events == nullptr) return;
    EventWalker read(sequence.events);
    // Nothing moves until the first marked event.
    while (!read.done() && read.event().marked == 0)
        read.advance();
    if (read.done()) {
        // Only what follows the end marker's block goes; a full list keeps all.
        if (EventBlock* block = read.slot().block) truncateEventList(*block);
        return;
    }

    EventSlot write = read.slot();
    for (; !read.done(); read.advance()) {
        if (read.event().marked != 0) continue;
        at(write) = read.event();
        write = following(write);
    }
    // At least one event went, so the write slot lies before the end. The
    // copies left behind it are cleared too: code that appends at the end
    // marker (split, merge, the editor) takes the next slot for an end marker.
    endListAt(write);
}

void sortEvents(Sequence& sequence) {
    if (isSorted(sequence.events)) return;

    const std::size_t count = countEvents(sequence.events);
    ByteBuffer room = tryAllocateBytes(count * sizeof(Event));
    if (room == nullptr) {
        sortBySwapping(sequence.events);
        return;
    }
    // Sorted apart from the list and written back slot by slot, so the blocks
    // stay as they are. stable_sort's own scratch comes without exceptions
    // (it merges in place when it gets none).
    Event* events = reinterpret_cast<Event*>(room.get());
    std::size_t i = 0;
    for (EventWalker walk(sequence.events); !walk.done(); walk.advance())
        new (&events[i++]) Event(walk.event());

    std::stable_sort(events, events + count,
                     [](const Event& a, const Event& b) { return a.position < b.position; });

    i = 0;
    for (EventWalker walk(sequence.events); !walk.done(); walk.advance())
        walk.event() = events[i++];
}

// Positions a damaged file put near the 32-bit limits are held there rather
// than wrapped, which keeps the order of the list.
void shiftEvents(Sequence& sequence, Tick delta) {
    if (delta == 0) return;
    for (EventWalker walk(sequence.events); !walk.done(); walk.advance()) {
        Event& event = walk.event();
        event.position = static_cast<Tick>(std::clamp<std::int64_t>(
            std::int64_t{event.position} + delta, std::numeric_limits<Tick>::min(),
            std::numeric_limits<Tick>::max()));
    }
}

}  // namespace trelvo
