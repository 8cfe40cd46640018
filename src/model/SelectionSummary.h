#pragma once

#include <cstdint>

#include "common/FixedString.h"

namespace trelvo {

// What the info panel shows of the marked sequences.
struct SelectionSummary {
    bool somethingMarked = false;
    Name name;  // of the first marked sequence (its original's for an alias)
    bool namesDiffer = false;
    std::int8_t transpose = 0;
    bool transposesDiffer = false;
    std::uint16_t mute = 0;
    bool mutesDiffer = false;
    std::int32_t aliasCountTotal = 0;
};

}  // namespace trelvo
