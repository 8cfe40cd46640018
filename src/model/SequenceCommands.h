#pragma once

#include <cstdint>

#include "model/SongUnits.h"

namespace trelvo {

class Song;
struct Sequence;

// The arrange window's commands on whole sequences. The menu commands that
// restructure the sequence lists (Paste, Delete, Split, Subdivide, Merge,
// Alias to Real, Quantize) are refused with a message while the player runs,
// which walks those lists without a lock; the drag operations (move, resize,
// in-place copies) do nothing then, as the arrange window ignores drags
// while playing.

// Shows "Sequences cannot be changed while the song is playing" and returns
// true while the player runs.
bool refusedWhilePlaying(Song& project);

// Puts a sequence that is in no list into a track's list by way of the
// track's pending slot; a sequence already waiting there stays waiting.
void insertIntoTrack(Song& project, int track, Sequence* sequence);

// Sequence clipboard (Copy, Paste)
void copySequences(Song& project);
Tick pasteSequences(Song& project, Tick position);
void clearClipboard(Song& project);
void adjustClipboardAliasCounts(Song& project, int delta);
void makeClipboardReal(Song& project);

// Delete, Alias to Real, Set Loop around Sequence(s)
void deleteMarkedSequences(Song& project);
void aliasToReal(Song& project);
// One alias made real in its place (the editor's "Alias to real"): the new
// sequence, or none when refused while playing or short of memory.
Sequence* aliasToRealSequence(Song& project, Sequence& alias);
void setLoopAroundMarked(Song& project);

// Drags
void moveMarkedSequences(Song& project, int trackDelta, Tick tickDelta);
void resizeMarkedStarts(Song& project, Tick delta);
void resizeMarkedEnds(Song& project, Tick delta);
Sequence* aliasMarkedInPlace(Song& project);
Sequence* copyMarkedInPlace(Song& project);

}  // namespace trelvo
