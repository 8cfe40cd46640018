#include "project/EventListCompare.h"

#include "model/EventList.h"

namespace trelvo {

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
    return left.done() && right.done();
}

}  // namespace trelvo
