#pragma once

#include "model/Event.h"
#include "model/SongUnits.h"

namespace trelvo {

struct Sequence;

// What lies under the mouse in the piano roll.
struct NoteHit {
    Event* noteOn = nullptr;   // none when no note sounds there
    EventSlot slot{};          // where noteOn lies in the list
    bool inLastThird = false;  // the pointer is in the last third of the note: a drag resizes
};

// The note sounding at an absolute position on a key, the latest note-on of
// the key not yet ended there. A black key with no note of its own answers
// with a note on the white key below it, which is drawn beneath it. None for
// an alias.
NoteHit findNoteAt(Tick position, int key, Sequence& sequence);

// True for C#, D#, F#, G# and A# of every octave.
bool isBlackKey(int key);

}  // namespace trelvo
