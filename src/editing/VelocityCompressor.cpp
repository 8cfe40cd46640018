/*
 * Squeezes or stretches data 2 values around a threshold and then adds a gain. compressValues
 * picks the events and passes each value through compressValue, which works in 64 bits and clamps
 * only at the end.
 */
#include "editing/VelocityCompressor.h"

#include <algorithm>
#include <cstdint>

#include "model/EventList.h"
#include "model/Sequence.h"

namespace trelvo {

namespace {

// Far beyond any setting the popup offers; keeps the products below in range.
constexpr std::int64_t kLargestSetting = std::int64_t{1} << 24;

std::int64_t held(int setting) {
    return std::clamp<std::int64_t>(setting, -kLargestSetting, kLargestSetting);
}

}  // namespace

std::uint8_t compressValue(int value, int threshold, int compression, int gain) {
    const std::int64_t t = held(threshold);
    const std::int64_t c = held(compression);
    std::int64_t v = held(value);
    if (c > 0 && v > t) {
        // With threshold 64 and compression 1, 100 becomes 64 + 36 / 2 = 82.
        v = t + (v - t) / (c + 1);
    } else if (c < 0 && v < t) {
        // With threshold 64 and compression -1, 50 becomes 64 - 14 * 2 = 36.
        v = t + (v - t) * (1 - c);
    }
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v + held(gain), 0, 127));
}

void compressValues(Sequence& sequence, int threshold, int compression, int gain) {
    if (sequence.isAlias()) return;
    for (EventWalker walk(sequence.events); !walk.done(); walk.advance()) {
        Event& event = walk.event();
        if (event.marked == 0 || event.isNoteOff()) continue;
        event.data2 = compressValue(event.data2, threshold, compression, gain);
    }
}

}  // namespace trelvo
