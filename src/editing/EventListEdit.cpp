/*
 * Brackets an edit: begin hands out a working sequence with its own event list, and finish swaps
 * that list in.
 */
#include "editing/EventListEdit.h"

#include "editing/EventMerge.h"
#include "model/EventList.h"
#include "model/EventListExchange.h"
#include "model/EventOrder.h"
#include "project/Project.h"

namespace trelvo {

bool beginEventListEdit(Project& project, const Sequence& sequence, Sequence& working) {
    const Sequence& original = sequence.source();
    working = original;
    EventBlock* copy = nullptr;
    if (!copyWholeEventList(project, original.events, copy)) {
        // The struct assignment left this pointing at the original's live list, which a failed
        // begin must not hand out.
        working.events = nullptr;
        return false;
    }
    working.events = copy;
    return true;
}

void finishEventListEdit(Project& project, Sequence& sequence, Sequence& working) {
    // The player walks the list in order of position.
    if (!isPositionOrdered(working.events)) sortEvents(working);
    releaseEventList(project, putEventList(project, sequence, working.events));
    // The sequence owns the list now.
    working.events = nullptr;
}

}  // namespace trelvo
