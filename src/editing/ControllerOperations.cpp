#include "editing/ControllerOperations.h"

#include <cstdint>

#include "editing/GridRounding.h"
#include "model/EventList.h"
#include "model/EventListAppender.h"
#include "model/EventOrder.h"
#include "model/Sequence.h"

namespace trelvo {

namespace {

bool takesPart(const Event& event) {
    return event.marked != 0 && isControllerClass(event);
}

// Removes the marked controller-class events, keeping the order of the rest;
// the blocks after the one that then holds the end marker are released.
void deleteMarkedControllers(Sequence& sequence) {
    EventWalker read(sequence.events);
    while (!read.done() && !takesPart(read.event()))
        read.advance();
    if (read.done()) return;

    EventWalker write(read.slot());
    for (; !read.done(); read.advance()) {
        if (takesPart(read.event())) continue;
        write.event() = read.event();
        write.advance();
    }
    // At least one event went, so the write slot lies before the end.
    endListAt(write.slot());
}

}  // namespace

ControllerHit findControllerAt(Tick position, LaneKind kind, Sequence& sequence) {
    ControllerHit hit;
    if (sequence.isAlias()) return hit;
    const std::int64_t relative = std::int64_t{position} - sequence.start;
    EventWalker walk(sequence.events);
    for (; !walk.done() && walk.event().position <= relative; walk.advance()) {
        if (isLaneEvent(walk.event(), kind)) hit.event = &walk.event();
    }
    for (; !walk.done(); walk.advance()) {
        if (isLaneEvent(walk.event(), kind)) {
            hit.following = &walk.event();
            break;
        }
    }
    return hit;
}

void markControllerLane(Sequence& sequence, LaneKind kind) {
    if (sequence.isAlias()) return;
    for (EventWalker walk(sequence.events); !walk.done(); walk.advance()) {
        Event& event = walk.event();
        event.marked = isLaneEvent(event, kind) ? 1 : 0;
    }
}

void reduceControllers(Sequence& sequence, int gridExponent) {
    if (sequence.isAlias() || gridExponent < 1) return;
    Event* previous = nullptr;
    bool previousRepeats = false;  // the previous event went for repeating a value
    for (EventWalker walk(sequence.events); !walk.done(); walk.advance()) {
        Event& event = walk.event();
        if (!takesPart(event)) continue;
        event.position = roundToGrid(event.position, gridExponent);
        event.marked = 0;
        bool repeats = false;
        if (previous != nullptr) {
            // The later value wins a grid point; a repeated value is redundant.
            const bool samePoint = previous->position == event.position;
            if (samePoint) previous->marked = 1;
            // An equal value taking over the grid point stands for the one it
            // replaces: it goes only if that one repeated a value, so a run
            // of equal values keeps its first point.
            repeats = previous->data2 == event.data2 && (!samePoint || previousRepeats);
            if (repeats) event.marked = 1;
        }
        previous = &event;
        previousRepeats = repeats;
    }
    deleteMarkedControllers(sequence);
    sortEvents(sequence);
}

void smoothControllers(Sequence& sequence) {
    if (sequence.isAlias()) return;
    // A window of three: the event being changed lags one behind the walk,
    // and the value before it is kept as it was before the pass.
    Event* middle = nullptr;
    int before = -1;  // original value of the event before the middle one; -1 none
    for (EventWalker walk(sequence.events); !walk.done(); walk.advance()) {
        Event& event = walk.event();
        if (!takesPart(event)) continue;
        if (middle != nullptr) {
            const int middleValue = middle->data2;
            if (before >= 0)
                middle->data2 = static_cast<std::uint8_t>((before + middleValue + event.data2) / 3);
            before = middleValue;
        }
        middle = &event;
    }
}

}  // namespace trelvo
