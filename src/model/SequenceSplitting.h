#pragma once

#include <cstdint>

#include "model/SongUnits.h"

namespace trelvo {

class Song;
struct Sequence;

// What to do with notes lying across a split position; asked at most once
// per Split or Subdivide command.
enum class SplitMode : std::uint8_t { Ask = 0, Split = 1, Shorten = 2 };

// Notes sounding across an absolute position are split into two notes there
// (Split) or end just before it (Shorten); with Ask the user chooses
// ("Notes are lying on split point", "Split|Shorten"). Returns the mode used,
// unchanged when no note lies across.
SplitMode checkSplitPoint(Song& project, Sequence& sequence, Tick position, SplitMode mode);

// Splits an original at a position into two sequences, or shortens it when
// no event lies at or after the position. Returns true when done.
bool splitSequence(Song& project, Sequence& sequence, Tick position, SplitMode& mode);

// Split: the first marked sequence of each track that contains the position.
void splitMarkedSequences(Song& project, Tick position);

// Subdivide: cuts the sequence into pieces as long as position - start.
void subdivideSequence(Song& project, Sequence* sequence, Tick position);

// Merges B, which follows A in A's track, into A. Returns true when done.
bool mergeSequences(Song& project, Sequence& a, Sequence& b);

// Merge: every run of adjacent marked sequences of a track becomes one.
void mergeMarkedSequences(Song& project);

}  // namespace trelvo
