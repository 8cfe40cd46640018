#pragma once

#include <utility>

#include "model/Sequence.h"

namespace trelvo {

class Project;

// How the editor changes events that the player may be playing: the in-place
// operations (moveMarkedNotes, insertEvent, quantizeNotes...) run on a
// private copy of the list, which then takes the list's place through
// putEventList; the old list is released once the player has let go of it.
//
//     editEventList(project, sequence, [&](Sequence& s) { moveMarkedNotes(s, dt, dk); });
//
// The edit gets a working sequence: the original's fields with the copy as
// its events. What it changes other than the events is not kept. The list
// it leaves is sorted by position before it goes in, as the player needs it
// (a drag step that moves notes past others comes out sorted, so the
// reference note counts it as reordered). Event pointers the edit obtains
// into the copy stay valid after the call, until the next edit, unless the
// sort moved them; those taken before the call point into the old list.
// Marks alone may be changed in place without this.

// The working sequence for an edit of `sequence`'s original, or false with
// the event block message shown when the copy can't be had.
bool beginEventListEdit(Project& project, const Sequence& sequence, Sequence& working);
// Puts the working sequence's list in place of the original's.
void finishEventListEdit(Project& project, Sequence& sequence, Sequence& working);

// Runs `edit(Sequence&)` as above. False, with nothing changed, when the
// copy can't be had.
template <class Edit>
bool editEventList(Project& project, Sequence& sequence, Edit&& edit) {
    Sequence working;
    if (!beginEventListEdit(project, sequence, working)) return false;
    std::forward<Edit>(edit)(working);
    finishEventListEdit(project, sequence, working);
    return true;
}

}  // namespace trelvo
