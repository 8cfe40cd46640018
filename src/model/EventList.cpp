/*
 * Builds, copies, measures and frees the doubly linked block chains that hold a sequence's events.
 * findEndOfList and countEvents stop where usedSlots finds an end marker, while copying and
 * freeing follow the next links alone and so take in blocks behind the marker too. Chains are raw
 * pointers, so their holder must release them through freeEventList.
 */
#include "model/EventList.h"

#include "catalog/Catalog.h"
#include "model/Song.h"
#include "platform/memory/Allocation.h"

namespace trelvo {

namespace {

constexpr int kEventBlockMemoryText = 173;

// Slots in use of one block: up to its end marker, or all 64.
int usedSlots(const EventBlock& block) {
    for (int i = 0; i < kEventsPerBlock; ++i)
        if (block.slots[static_cast<std::size_t>(i)].isEndMarker()) return i;
    return kEventsPerBlock;
}

}  // namespace

EventBlock* allocEventBlock() {
    return tryCreate<EventBlock>().release();
}

bool appendEventBlock(Song& project, EventBlock& last) {
    EventBlock* block = allocEventBlock();
    // `last` must have no next block: a chain linked there would be lost, even when the allocation
    // failed.
    last.next = block;
    if (block == nullptr) {
        project.requester().showMessage(catalogText(kEventBlockMemoryText));
        return false;
    }
    block->previous = &last;
    return true;
}

void truncateEventList(EventBlock& block) {
    EventBlock* rest = block.next;
    block.next = nullptr;
    freeEventList(rest);
}

EventBlock* copyEventList(Song& project, const EventBlock* first) {
    EventBlock* copy = nullptr;
    EventBlock* last = nullptr;
    for (const EventBlock* source = first; source != nullptr; source = source->next) {
        EventBlock* block = tryCreate<EventBlock>(*source).release();
        if (block == nullptr) {
            project.requester().showMessage(catalogText(kEventBlockMemoryText));
            break;
        }
        // The block was copied with the source's links; left in place, a copy cut short would run
        // on into the source list.
        block->previous = last;
        block->next = nullptr;
        if (last != nullptr) {
            last->next = block;
        } else {
            copy = block;
        }
        last = block;
    }
    return copy;
}

bool copyWholeEventList(Song& project, const EventBlock* first, EventBlock*& copy) {
    copy = copyEventList(project, first);
    const EventBlock* source = first;
    // Steps the source once per copied block: with three source blocks and two copied, it stops at
    // the third, so the copy is incomplete.
    for (const EventBlock* block = copy; block != nullptr; block = block->next)
        source = source->next;
    if (source == nullptr) return true;
    freeEventList(copy);
    copy = nullptr;
    return false;
}

void freeEventList(EventBlock* first) {
    while (first != nullptr) {
        EventBlock* next = first->next;
        delete first;
        first = next;
    }
}

EventSlot findEndOfList(EventBlock* first) {
    for (EventBlock* block = first; block != nullptr; block = block->next) {
        const int used = usedSlots(*block);
        // A full block with a successor doesn't end the list: if the next block is empty, the end
        // is its slot 0.
        if (used < kEventsPerBlock || block->next == nullptr)
            return {block, static_cast<std::int16_t>(used)};
    }
    return {};
}

std::size_t countEvents(const EventBlock* first) {
    std::size_t count = 0;
    for (const EventBlock* block = first; block != nullptr; block = block->next) {
        const int used = usedSlots(*block);
        count += static_cast<std::size_t>(used);
        if (used < kEventsPerBlock) break;
    }
    return count;
}

}  // namespace trelvo
