#pragma once

#include <climits>
#include <cstdint>

#include "model/SongUnits.h"

namespace trelvo {

// Grids are given as an exponent n: a step of 2^n ticks (8 = 1/4, 7 = 1/8,
// 6 = 1/16, ... 2 = 1/256); 0 is free, no grid.
inline constexpr int kFreeGrid = 0;

// Rounds a position to grid n: floor(p / 2^n + 1/2), halves rounding up, also
// for negative positions. With the free grid the position stays. Computed in
// 64 bits; a position that would round past the largest tick rounds down.
constexpr Tick roundToGrid(Tick position, int exponent) {
    if (exponent <= 0 || exponent > 30) return position;
    std::int64_t p = position >> (exponent - 1);
    if (p & 1) p += 1;
    p >>= 1;
    std::int64_t rounded = p << exponent;
    // Rounding up past the largest tick takes the grid point below instead.
    if (rounded > INT32_MAX) rounded -= std::int64_t{1} << exponent;
    return static_cast<Tick>(rounded);
}

}  // namespace trelvo
