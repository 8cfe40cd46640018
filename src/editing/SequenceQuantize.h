#pragma once

namespace trelvo {

class Project;

// Sequence(s) > Quantize...: rounds the note-ons of every marked sequence (of
// its original for an alias) to grid n and moves the sequence start to the
// beat at or before its first event, the events keeping their places in the
// song. No undo.
void quantizeMarkedSequences(Project& project, int gridExponent);

}  // namespace trelvo
