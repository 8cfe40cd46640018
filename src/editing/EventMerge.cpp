#include "editing/EventMerge.h"

#include <cstdint>

#include "model/EventList.h"
#include "model/Sequence.h"
#include "project/Project.h"

namespace trelvo {

namespace {

constexpr std::int16_t kLastSlot = kEventsPerBlock - 1;

Event& at(EventSlot slot) {
    return slot.block->slots[static_cast<std::size_t>(slot.slot)];
}

EventSlot preceding(EventSlot slot) {
    if (slot.slot > 0) return {slot.block, static_cast<std::int16_t>(slot.slot - 1)};
    return {slot.block->previous, kLastSlot};
}

// The slot `count` places after one, following the blocks; the caller has made
// sure they exist.
EventSlot advancedBy(EventSlot slot, std::size_t count) {
    std::size_t index = static_cast<std::size_t>(slot.slot) + count;
    while (index >= kEventsPerBlock) {
        index -= kEventsPerBlock;
        slot.block = slot.block->next;
    }
    slot.slot = static_cast<std::int16_t>(index);
    return slot;
}

}  // namespace

std::uint8_t insertedChannelBits(const Project& project, const Sequence& sequence) {
    if (sequence.track < 0 || sequence.track >= kMaxTracks) return 0;
    const Track& track = project.track(sequence.track);
    return track.hasFixedChannel() ? track.channel.load() : 0;
}

bool reserveEventSlots(Project& project, Sequence& sequence, std::size_t count) {
    if (sequence.events == nullptr) return false;
    const EventSlot end = findEndOfList(sequence.events);
    // Slots from the end on, the end marker's included.
    std::size_t room = static_cast<std::size_t>(kEventsPerBlock - end.slot);
    EventBlock* last = end.block;
    for (; last->next != nullptr; last = last->next)
        room += kEventsPerBlock;
    while (room < count + 1) {
        if (!appendEventBlock(project, *last)) return false;
        last = last->next;
        room += kEventsPerBlock;
    }
    return true;
}

bool insertSortedEvents(Project& project, Sequence& sequence, const Event* added,
                        std::size_t count) {
    if (sequence.events == nullptr) return false;
    if (count == 0) return true;
    if (!reserveEventSlots(project, sequence, count)) return false;

    const std::uint8_t channel = insertedChannelBits(project, sequence);
    const EventSlot end = findEndOfList(sequence.events);
    EventSlot write = advancedBy(end, count);
    at(write) = Event{};

    // From the back: a new event is written before (that is, behind) the old
    // events of its position; the old ones in front of the first new event
    // stay where they are.
    EventSlot read = preceding(end);  // none for an empty list
    std::size_t next = count;
    while (next > 0) {
        write = preceding(write);
        const Event& candidate = added[next - 1];
        if (read.block != nullptr && at(read).position > candidate.position) {
            at(write) = at(read);
            read = preceding(read);
        } else {
            at(write) = candidate;
            at(write).status = static_cast<std::uint8_t>(candidate.status | channel);
            --next;
        }
    }
    return true;
}

bool isPositionOrdered(const EventBlock* first) {
    bool any = false;
    Tick previous = 0;
    for (const EventBlock* block = first; block != nullptr; block = block->next) {
        for (const Event& event : block->slots) {
            if (event.isEndMarker()) return true;
            if (any && event.position < previous) return false;
            previous = event.position;
            any = true;
        }
    }
    return true;
}

}  // namespace trelvo
