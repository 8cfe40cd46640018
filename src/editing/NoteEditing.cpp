#include "editing/NoteEditing.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "editing/EventMerge.h"
#include "editing/TickArithmetic.h"
#include "model/EventList.h"
#include "model/EventOrder.h"
#include "model/Sequence.h"
#include "project/Project.h"

namespace trelvo {

namespace {

constexpr Tick kShortestNote = 8;

std::size_t countMarked(EventBlock* first) {
    std::size_t count = 0;
    for (EventWalker walk(first); !walk.done(); walk.advance())
        if (walk.event().marked != 0) ++count;
    return count;
}

// Copies go behind the events of their position, and the backward walk never
// meets one. Quadratic; only for lists out of order, where the pass below
// doesn't give the same order.
void duplicateOneByOne(Project& project, Sequence& sequence) {
    const EventSlot end = findEndOfList(sequence.events);
    EventSlot slot = end;
    while (true) {
        if (slot.slot > 0) {
            --slot.slot;
        } else if (slot.block->previous != nullptr) {
            slot = {slot.block->previous, kEventsPerBlock - 1};
        } else {
            return;
        }
        Event& event = slot.block->slots[static_cast<std::size_t>(slot.slot)];
        if (event.marked == 0) continue;
        event.marked = 0;
        const Event copy = event;
        insertEvent(project, sequence, copy.position, copy.status, copy.data1, copy.data2, 1);
    }
}

// A cursor that steps through the slots of a list both ways.
struct SlotCursor {
    EventSlot at;

    Event& event() const { return at.block->slots[static_cast<std::size_t>(at.slot)]; }
    void forward() {
        if (++at.slot == kEventsPerBlock) at = {at.block->next, 0};
    }
    void back() {
        if (at.slot > 0) {
            --at.slot;
        } else {
            at = {at.block->previous, kEventsPerBlock - 1};
        }
    }
};

// The order of the one-by-one insertion, in one backward pass over an ordered
// list with room for the copies behind it: each position's events, unmarked,
// then the copies of its marked ones in reverse order. Reading from the
// back, the copies of a position come in list order, then its originals.
void spreadCopies(Sequence& sequence, std::size_t copies, std::uint8_t channel) {
    EventSlot end = findEndOfList(sequence.events);
    // A full last block has a block behind it now.
    if (end.slot == kEventsPerBlock) end = {end.block->next, 0};
    SlotCursor write{end};
    for (std::size_t i = 0; i < copies; ++i)
        write.forward();
    write.event() = Event{};

    SlotCursor read{end};
    read.back();
    while (copies > 0) {
        // The position's events: from `first` to `last`, the last read.
        const SlotCursor last = read;
        const Tick position = last.event().position;
        SlotCursor first = last;
        std::size_t count = 0;
        for (SlotCursor scan = last; scan.at.block != nullptr && scan.event().position == position;
             scan.back()) {
            first = scan;
            ++count;
        }
        SlotCursor copy = first;
        for (std::size_t i = 0; i < count; ++i, copy.forward()) {
            const Event& original = copy.event();
            if (original.marked == 0) continue;
            write.back();
            write.event() =
                Event{original.position, static_cast<std::uint8_t>(original.status | channel),
                      original.data1, original.data2, 1};
            --copies;
        }
        for (std::size_t i = 0; i < count; ++i, read.back()) {
            write.back();
            write.event() = read.event();
            write.event().marked = 0;
        }
    }
    // In front of the first marked event nothing moves.
}

}  // namespace

void moveMarkedNotes(Sequence& sequence, Tick positionDelta, int keyDelta) {
    if (sequence.isAlias()) return;
    for (EventWalker walk(sequence.events); !walk.done(); walk.advance()) {
        Event& event = walk.event();
        if (event.marked == 0 || (!event.isNoteOn() && !event.isNoteOff())) continue;
        event.position = saturatedTick(std::int64_t{event.position} + positionDelta);
        event.data1 = static_cast<std::uint8_t>(
            std::clamp<std::int64_t>(std::int64_t{event.data1} + keyDelta, 0, 127));
    }
}

void resizeMarkedNotes(Sequence& sequence, Tick positionDelta) {
    if (sequence.isAlias()) return;
    std::array<const Event*, 256> open{};
    for (EventWalker walk(sequence.events); !walk.done(); walk.advance()) {
        Event& event = walk.event();
        const Event*& noteOn = open[event.data1];
        if (event.isNoteOn()) {
            noteOn = &event;
        } else if (event.isNoteOff() && noteOn != nullptr) {
            const std::int64_t moved = std::int64_t{event.position} + positionDelta;
            if (noteOn->marked != 0 && moved >= std::int64_t{noteOn->position} + kShortestNote)
                event.position = saturatedTick(moved);
            noteOn = nullptr;
        }
    }
}

void duplicateMarkedEvents(Project& project, Sequence& sequence) {
    if (sequence.isAlias() || sequence.events == nullptr) return;
    const std::size_t marked = countMarked(sequence.events);
    if (marked == 0) return;
    if (!isPositionOrdered(sequence.events)) {
        duplicateOneByOne(project, sequence);
        return;
    }
    if (!reserveEventSlots(project, sequence, marked)) return;
    spreadCopies(sequence, marked, insertedChannelBits(project, sequence));
}

}  // namespace trelvo
