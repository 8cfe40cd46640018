#include "model/EventList.h"

#include "platform/memory/Allocation.h"

namespace trelvo {

EventBlock* allocEventBlock() { return tryCreate<EventBlock>().release(); }

void freeEventList(EventBlock* first) {
    while (first != nullptr) {
        EventBlock* next = first->next;
        delete first;
        first = next;
    }
}

}  // namespace trelvo
