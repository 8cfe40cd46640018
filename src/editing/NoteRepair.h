#pragma once

namespace trelvo {

class Project;
struct Sequence;

// Note(s) > Repair Notes: ends an overlapped note one tick before the next
// note-on of its key, deletes note-offs without a note and note-ons that never
// end, clearing all marks first; then says "Corrections were done" or "All
// notes are okay". The added note-offs (status 0x80 with the track's fixed
// channel, velocity 0) go behind the events of their position; several at
// one position keep the list order of the note-ons that caused them. Without
// memory to note them down they are skipped. True when anything was
// corrected; an alias is left alone (false, no message).
bool repairNotes(Project& project, Sequence& sequence);

}  // namespace trelvo
