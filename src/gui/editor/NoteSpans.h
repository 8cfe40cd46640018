#pragma once

#include <cstdint>
#include <vector>

#include "model/SongUnits.h"

namespace trelvo {
struct Sequence;
}

namespace trelvo::gui {

// A note as the piano face draws it: a note-on and the first note-off of its
// key after it, in absolute ticks; a note-on without one has no end.
struct NoteSpan {
    Tick on = 0;
    Tick off = 0;
    bool hasOff = false;
    std::uint8_t key = 0;
    std::uint8_t velocity = 0;
    bool marked = false;  // the note-on's mark
};

// The notes of a sequence's list in note-on order (a list out of order in
// the middle of a drag pairs as it stands), into `notes`, whose storage is
// reused from one repaint to the next.
void noteSpans(const Sequence& sequence, std::vector<NoteSpan>& notes);

}  // namespace trelvo::gui
