#include "editing/SequenceQuantize.h"

#include <algorithm>
#include <cstdint>

#include "editing/GridRounding.h"
#include "model/EventList.h"
#include "model/EventOrder.h"
#include "model/SequenceCommands.h"
#include "model/SequenceLifecycle.h"
#include "project/Project.h"

namespace trelvo {

namespace {

void quantizeSequence(Project& project, Sequence& o, int gridExponent) {
    for (EventWalker walk(o.events); !walk.done(); walk.advance()) {
        Event& event = walk.event();
        if (event.isNoteOn()) event.position = roundToGrid(event.position, gridExponent);
    }
    const Tick firstPosition = o.events != nullptr ? o.events->slots[0].position : 0;
    Tick newStart = beatFloor(static_cast<Tick>(
        std::clamp<std::int64_t>(std::int64_t{o.start} + firstPosition, INT32_MIN, INT32_MAX)));
    // A first event at or past the end would put the start behind the end:
    // the start stays within the sequence.
    if (newStart >= o.end) newStart = beatFloor(o.end - 1);
    if (newStart < 0) newStart = 0;
    const Tick delta = o.start - newStart;
    shiftEvents(o, delta);
    o.start = newStart;
    sortEvents(o);
    // From a start at the bottom of the range the move up to 0 is not a Tick.
    updateAliases(project, o,
                  static_cast<Tick>(std::min<std::int64_t>(-std::int64_t{delta}, INT32_MAX)));
    if (o.track >= 0) project.row(o.track).requestRedraw(RedrawRequest::Content);
}

}  // namespace

void quantizeMarkedSequences(Project& project, int gridExponent) {
    if (refusedWhilePlaying(project)) return;
    for (int track = 0; track < project.trackCount; ++track) {
        for (Sequence* s = project.track(track).sequences; s != nullptr; s = s->next) {
            if (s->marked) quantizeSequence(project, s->source(), gridExponent);
        }
    }
    project.observer().redrawFlaggedRows();
}

}  // namespace trelvo
