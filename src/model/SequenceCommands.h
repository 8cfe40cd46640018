#pragma once

#include <cstdint>

#include "model/SongUnits.h"

namespace trelvo {

class Project;
struct Sequence;

// The arrange window's commands on whole sequences. The menu commands that
// restructure the sequence lists (Paste, Delete, Split, Subdivide, Merge,
// Alias to Real, Quantize) are refused with a message while the player runs,
// which walks those lists without a lock; the drag operations (move, resize,
// in-place copies) do nothing then, as the arrange window ignores drags
// while playing.

// Shows "Sequences cannot be changed while the song is playing" and returns
// true while the player runs.
bool refusedWhilePlaying(Project& project);

// Puts a sequence that is in no list into a track's list by way of the
// track's pending slot; a sequence already waiting there stays waiting.
void insertIntoTrack(Project& project, int track, Sequence* sequence);

// Sequence clipboard (Copy, Paste)
void copySequences(Project& project);
Tick pasteSequences(Project& project, Tick position);
void clearClipboard(Project& project);
void adjustClipboardAliasCounts(Project& project, int delta);
void makeClipboardReal(Project& project);

// Delete, Alias to Real, Set Loop around Sequence(s)
void deleteMarkedSequences(Project& project);
void aliasToReal(Project& project);
void setLoopAroundMarked(Project& project);

// Drags
void moveMarkedSequences(Project& project, int trackDelta, Tick tickDelta);
void resizeMarkedStarts(Project& project, Tick delta);
void resizeMarkedEnds(Project& project, Tick delta);
Sequence* aliasMarkedInPlace(Project& project);
Sequence* copyMarkedInPlace(Project& project);

}  // namespace trelvo
