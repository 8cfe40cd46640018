#pragma once

#include <cstdint>

#include "model/SongUnits.h"

namespace trelvo {

struct Sequence;

enum class QuantizeMode : std::uint8_t {
    Starts = 0,        // marked note-ons go to the grid
    Ends = 1,          // marked note-offs go to the grid
    StartsNearer = 2,  // marked note-ons go half way to the grid
};

// The grid point a position (relative to the sequence start) snaps to, for
// grid exponent n >= 1 (step 2^n). Divisions truncate toward zero, so
// positions just below 0 snap up to 0. With the triplet flag each period of
// 2^(n+1) ticks holds four slots floor(2^(n+1) / 3) apart, the last just before
// the next period. Exponents below 1 leave the position.
Tick quantizeTarget(Tick position, int gridExponent, bool triplet);

// Where quantizing moves an event at a position: the target, or for
// StartsNearer the middle between position and target.
Tick quantizedPosition(Tick position, int gridExponent, QuantizeMode mode, bool triplet);

// Quantizes the marked note-ons (Starts, StartsNearer) or note-offs (Ends),
// then sorts the list. Note lengths are not protected: a note-off may end up
// before its note-on (Repair Notes mends that). Nothing moves with the free
// grid (0) or for an alias.
void quantizeNotes(Sequence& sequence, int gridExponent, QuantizeMode mode, bool triplet);

}  // namespace trelvo
