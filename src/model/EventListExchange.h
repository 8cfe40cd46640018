#pragma once

#include "model/Event.h"

namespace trelvo {

class Song;
struct Sequence;

// Replacing a sequence's events while the player may be playing them.
//
// A list the player may read (one in a sequence, or one put out of a sequence
// and not yet released) is never written nor freed directly: its positions,
// statuses and data stay as they are until releaseEventList frees it. Its
// marks may change, the player never reads them.

// Makes `list`, which the caller owned until now, the events of the
// sequence's original and of all its aliases. The player takes the new list
// at its next pass: it goes on after what it has already sent, so nothing is
// sent twice or left out, and ends the notes that the old list left sounding
// and the new one does not. Returns the list it replaced, which the caller
// now owns: keep it unchanged (to put it back later) or hand it to
// releaseEventList. Application thread only.
[[nodiscard]] EventBlock* putEventList(Song& song, Sequence& sequence, EventBlock* list);

// Frees a list put out of its sequence once the player can no longer be
// reading it: at once when the player is not playing. Application thread only.
void releaseEventList(Song& song, EventBlock* list);

}  // namespace trelvo
