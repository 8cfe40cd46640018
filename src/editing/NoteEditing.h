#pragma once

#include "model/SongUnits.h"

namespace trelvo {

class Project;
struct Sequence;

// The mouse edits of marked notes in an original sequence; an alias is left
// alone. Move and resize leave the list unsorted where events pass each
// other: the caller runs sortEvents when the drag ends. They change the list
// in place: on a sequence the player may be playing, run them through
// editEventList (EventListEdit.h).

// Moves every marked note-on and note-off by the deltas; keys are held in
// 0..127, positions are not limited (except to the tick range).
void moveMarkedNotes(Sequence& sequence, Tick positionDelta, int keyDelta);

// Moves the note-off of every note whose note-on is marked by the delta,
// unless the note would become shorter than 8 ticks; then that note-off stays.
void resizeMarkedNotes(Sequence& sequence, Tick positionDelta);

// Puts a marked copy of every marked event behind the events of its position
// and unmarks the originals, in the order that inserting the copies one by
// one from the end of the list gives: the copies of one position come in the
// reverse of their originals' order. Also for controllers and other events;
// the track's fixed channel is ORed into the copies' status. When the blocks
// for the copies can't be had, shows the event block message once and
// changes nothing (the marks stay), so a following drag moves the originals.
// A list out of order (a drag in progress) takes the copies one by one.
void duplicateMarkedEvents(Project& project, Sequence& sequence);

}  // namespace trelvo
