#include "model/EventListAppender.h"

#include "model/EventList.h"

namespace trelvo {

void endListAt(EventSlot slot) {
    for (int i = slot.slot; i < kEventsPerBlock; ++i)
        slot.block->slots[static_cast<std::size_t>(i)] = Event{};
    truncateEventList(*slot.block);
}

EventListAppender::EventListAppender(Song& project, EventBlock* first) : project_(project) {
    EventSlot end = findEndOfList(first);
    start_ = end;
    end_ = end;
}

bool EventListAppender::append(const Event& event) {
    // The last slot of the last block is filled only once a block follows it,
    // so the list keeps its end marker; a list that was full already grows
    // first.
    if (end_.slot >= kEventsPerBlock - 1 && end_.block->next == nullptr) {
        if (!appendEventBlock(project_, *end_.block)) return false;
    }
    if (end_.slot == kEventsPerBlock) end_ = {end_.block->next, 0};
    end_.block->slots[static_cast<std::size_t>(end_.slot)] = event;
    if (++end_.slot == kEventsPerBlock) end_ = {end_.block->next, 0};
    return true;
}

void EventListAppender::rollBack() {
    if (start_.slot == kEventsPerBlock) {
        // The list was full: its old last block ends the list again.
        truncateEventList(*start_.block);
    } else {
        endListAt(start_);
    }
    end_ = start_;
}

}  // namespace trelvo
