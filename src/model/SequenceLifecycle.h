#pragma once

#include "model/SongUnits.h"

namespace trelvo {

class Song;
struct Sequence;

// A new sequence for a track at a position, in no list: named after the
// track, starting at the beat at or before the position and 1024 ticks long,
// with a zero-filled first block when asked for. None when memory is short
// (no message; a failed first block just leaves it without events).
Sequence* newSequence(Song& project, int track, Tick position, bool withFirstBlock);

// Moves the track's pending sequence into its list, in front of sequences with
// the same start; grows the song when it ends beyond it. Returns it, or none
// when the slot was empty.
Sequence* insertPendingSequence(Song& project, int track);

// Puts a track's list back into ascending start order, stably, and grows the
// song to the end of its last sequence.
void resortTrack(Song& project, int track);

// The song-length rule: when end, in whole beats, exceeds the song length,
// the song length becomes that number + 30.
void growSongTo(Song& project, Tick end);

// Removes a sequence from its track's list (closing the editor on it first);
// the project forgets it as its active sequence.
void unlinkSequence(Song& project, Sequence& sequence);

// Releases a sequence that is in no list: an alias lowers its original's
// alias count, an original releases its event list.
void freeSequence(Sequence* sequence);

// Takes a sequence that a command removed from the song (it is in no list)
// out of it for good: an alias lowers its original's alias count at once, as
// freeSequence does. While the song has a sequence keeper (a command is being
// recorded for the project history) the keeper takes the sequence instead of
// it being freed, so that undoing the command can put it back.
void discardSequence(Song& project, Sequence* sequence);

// Releases every sequence of a track's list (closing the editor on each);
// alias counts are not touched.
void freeTrackSequences(Song& project, int track);

// The same without telling the editor, for a caller that has told it about
// every track first (aliases in one track may show originals of another).
// With a sequence keeper the keeper takes them instead.
void releaseTrackSequences(Song& project, int track);

// A new marked alias of a sequence (of its original when it is an alias),
// in no list; none with a message when memory is short. Raises the original's
// alias count, hence the sequence is not const.
Sequence* makeAlias(Song& project, Sequence& sequence);

// A new marked original with a copy of the events, in no list; none with a
// message when memory is short.
Sequence* makeRealCopy(Song& project, const Sequence& sequence);

// After an original's start, length or events changed: its aliases move by
// delta and take its length and event list, those in the clipboard too.
void updateAliases(Song& project, Sequence& original, Tick delta);

}  // namespace trelvo
