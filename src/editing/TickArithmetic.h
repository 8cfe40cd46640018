#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "model/SongUnits.h"

namespace trelvo {

// Positions computed in 64 bits are held at the ends of the tick range rather
// than wrapped; only damaged files and absurd drags get there.
constexpr Tick saturatedTick(std::int64_t position) {
    return static_cast<Tick>(std::clamp<std::int64_t>(position, std::numeric_limits<Tick>::min(),
                                                      std::numeric_limits<Tick>::max()));
}

}  // namespace trelvo
