#pragma once

#include <cstdint>

#include "model/Event.h"
#include "model/SongUnits.h"

namespace trelvo {

class Project;
struct Sequence;

// Marking of notes in an original sequence's event list. A note is a note-on
// and the first note-off of its key after it; the per-key pairing ignores the
// channel, and a note-on with velocity 0 is a note-on. Every function leaves
// an alias alone: its list belongs to its original.

// Unmarks every event.
void clearMarks(Sequence& sequence);

// Marks both ends of every note of which one end is marked.
void propagateNoteMarks(Sequence& sequence);

// Which note-ons markNotesByRule adds to the marks.
enum class MarkRule : std::uint8_t {
    All = 0,            // every note-on
    SameKey = 1,        // key == value (Shift-click on the editor keyboard)
    HigherAndSame = 2,  // key >= value
    LowerAndSame = 3,   // key <= value
    Quieter = 4,        // velocity < value; clears all marks first
    SameChannel = 5,    // channel (low nibble of the status) == value
};

// Marks the note-ons the rule picks, then propagates the marks to their
// note-offs. Only Quieter replaces the marks; the others add to them.
void markNotesByRule(Sequence& sequence, MarkRule rule, std::uint8_t value);

// Rules HigherAndSame to SameChannel compare with a note the user picked.
bool needsReferenceNote(MarkRule rule);

// The value a rule takes from the reference note: its key, its velocity or
// its channel; 0 for the rules that need none.
std::uint8_t referenceValue(MarkRule rule, const Event& reference);

// markNotesByRule with the value taken from the reference note. For a rule
// that needs one and none given, shows "A reference note must be marked" and
// changes nothing. True when the marking ran.
bool markNotesLikeReference(Project& project, Sequence& sequence, MarkRule rule,
                            const Event* reference);

// The rubber band: inverts the mark of every note-on and note-off inside the
// closed key and absolute position ranges (either order of the bounds), then
// propagates, so a marked note with only one end inside stays marked.
void toggleMarksInRectangle(Sequence& sequence, int key1, int key2, Tick position1, Tick position2);

}  // namespace trelvo
