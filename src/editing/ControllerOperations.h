#pragma once

#include "editing/ControllerLanes.h"
#include "model/Event.h"
#include "model/SongUnits.h"

namespace trelvo {

struct Sequence;

// The controller editor's operations on an original sequence's events; an
// alias is left alone. They read and write only data 2, the value (for pitch
// bend its high byte).

// The step under the mouse in a lane: the last event of the lane at or before
// an absolute position, and the first event of the lane after the position,
// where that step ends. Either may be none; none for an alias. The pointers
// hold until the list next changes.
struct ControllerHit {
    Event* event = nullptr;
    Event* following = nullptr;
};

ControllerHit findControllerAt(Tick position, LaneKind kind, Sequence& sequence);

// A click on a lane label: only the events of that lane are marked afterwards.
void markControllerLane(Sequence& sequence, LaneKind kind);

// Controller > "Reduce...": the marked controller-class events go to grid n
// (halves up); of several landing on one grid point the last stays, and an
// event repeating the value of the one before goes (an equal value taking a
// grid point over from the one before stays unless that one was a repeat, so
// no value is lost). The list is sorted again.
// Marked notes do not take part and are kept, marks included. A grid below 1
// (the popup's Cancel) changes nothing.
void reduceControllers(Sequence& sequence, int gridExponent);

// Controller > "Smooth": a three-point moving average over the marked
// controller-class events in list order, from the values before the pass;
// the first and the last keep theirs.
void smoothControllers(Sequence& sequence);

}  // namespace trelvo
