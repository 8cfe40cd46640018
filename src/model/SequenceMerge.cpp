#include <algorithm>
#include <cstdint>

#include "catalog/Catalog.h"
#include "model/EventList.h"
#include "model/EventListAppender.h"
#include "model/EventOrder.h"
#include "model/SequenceCommands.h"
#include "model/SequenceLifecycle.h"
#include "model/SequenceSplitting.h"
#include "model/Song.h"

namespace trelvo {

bool mergeSequences(Song& project, Sequence& a, Sequence& b) {
    if (a.isAlias() || b.isAlias()) {
        project.requester().showMessage(catalogText(178));
        return false;
    }
    // B goes away with the merge; its aliases would be left without events.
    if (b.aliasCount != 0) {
        project.requester().showMessage(catalogText(175));
        return false;
    }
    if (a.events == nullptr) {
        a.events = allocEventBlock();
        if (a.events == nullptr) {
            project.requester().showMessage(catalogText(173));
            return false;
        }
    }

    // Either all of B's events arrive in A or none: a partial append would
    // leave the same events in both.
    EventListAppender appender(project, a.events);
    for (EventWalker walk(b.events); !walk.done(); walk.advance()) {
        Event moved = walk.event();
        moved.position = static_cast<Tick>(std::clamp<std::int64_t>(
            std::int64_t{b.start} + moved.position - a.start, INT32_MIN, INT32_MAX));
        if (!appender.append(moved)) {
            appender.rollBack();
            return false;
        }
    }
    sortEvents(a);
    a.end = b.end;
    unlinkSequence(project, b);
    discardSequence(project, &b);
    updateAliases(project, a, 0);
    if (a.track >= 0) project.row(a.track).requestRedraw(RedrawRequest::Content);
    return true;
}

void mergeMarkedSequences(Song& project) {
    if (refusedWhilePlaying(project)) return;
    for (int track = 0; track < project.trackCount; ++track) {
        Sequence* s = project.track(track).sequences;
        while (s != nullptr) {
            Sequence* next = s->next;
            // After a merge the same sequence meets its new successor; a pair
            // that can't be merged is stepped over, never tried again.
            if (s->marked && next != nullptr && next->marked &&
                mergeSequences(project, *s, *next)) {
                continue;
            }
            s = next;
        }
    }
    project.observer().redrawFlaggedRows();
}

}  // namespace trelvo
