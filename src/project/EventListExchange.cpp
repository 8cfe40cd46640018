/*
 * Swaps a sequence's event list by exchanging pointers, with no event copied or freed, and
 * compares two lists in a single parallel pass.
 */
#include "project/EventListExchange.h"

#include "model/EventList.h"
#include "model/Sequence.h"

namespace trelvo {

EventBlock* exchangeEventList(Project& /*project*/, Sequence& sequence, EventBlock* list) {
    // Read before the assignment, which overwrites the sequence's pointer to the old list.
    EventBlock* previous = sequence.events;
    sequence.events = list;
    return previous;
}

bool sameEvents(const EventBlock* a, const EventBlock* b) {
    // The walker takes a mutable block but only reads here.
    EventWalker left(const_cast<EventBlock*>(a));
    EventWalker right(const_cast<EventBlock*>(b));
    for (; !left.done() && !right.done(); left.advance(), right.advance()) {
        const Event& x = left.event();
        const Event& y = right.event();
        if (x.position != y.position || x.status != y.status || x.data1 != y.data1 ||
            x.data2 != y.data2)
            return false;
    }
    // Both must be exhausted: three events against the same three plus a fourth compare unequal.
    return left.done() && right.done();
}

}  // namespace trelvo
