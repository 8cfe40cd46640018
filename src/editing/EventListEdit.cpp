#include "editing/EventListEdit.h"

#include "model/EventList.h"
#include "model/EventListExchange.h"
#include "project/Project.h"

namespace trelvo {

bool beginEventListEdit(Project& project, const Sequence& sequence, Sequence& working) {
    const Sequence& original = sequence.source();
    working = original;
    EventBlock* copy = nullptr;
    if (!copyWholeEventList(project, original.events, copy)) {
        working.events = nullptr;
        return false;
    }
    working.events = copy;
    return true;
}

void finishEventListEdit(Project& project, Sequence& sequence, Sequence& working) {
    releaseEventList(project, putEventList(project, sequence, working.events));
    working.events = nullptr;
}

}  // namespace trelvo
