#pragma once

#include <climits>
#include <cstdint>

namespace trelvo {

// Ticks: 256 per beat (quarter note). Song positions, sequence starts and ends
// are absolute ticks; event positions are relative to their sequence's start.
using Tick = std::int32_t;

inline constexpr Tick kTicksPerBeat = 256;
inline constexpr Tick kTicksPerSixteenth = 64;

// Time in 1/600 second.
using SongTime = std::uint32_t;

inline constexpr int kMaxTracks = 128;

// The beat at or before a position: the low 8 bits cleared (also for negative
// positions, as an arithmetic operation on two's complement).
constexpr Tick beatFloor(Tick position) {
    return position & ~Tick{0xFF};
}

// The beat at or after a position: (position + 255) with the low 8 bits cleared.
// Past the last beat of the range there is none: the largest tick stands in.
constexpr Tick beatCeil(Tick position) {
    const std::int64_t beat = (static_cast<std::int64_t>(position) + 255) & ~std::int64_t{0xFF};
    return static_cast<Tick>(beat > INT32_MAX ? std::int64_t{INT32_MAX} : beat);
}

}  // namespace trelvo
