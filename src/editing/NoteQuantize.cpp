#include "editing/NoteQuantize.h"

#include <algorithm>
#include <cstdint>

#include "model/EventList.h"
#include "model/EventOrder.h"
#include "model/Sequence.h"

namespace trelvo {

namespace {

// Beyond this every position of the tick range snaps to 0 anyway.
constexpr int kCoarsestGrid = 40;

// A target past either end of the tick range (only from positions a damaged
// file put there) becomes the grid point next to it inside the range.
Tick heldInRange(std::int64_t target, std::int64_t step) {
    while (target > INT32_MAX)
        target -= step;
    while (target < INT32_MIN)
        target += step;
    return static_cast<Tick>(target);
}

}  // namespace

Tick quantizeTarget(Tick position, int gridExponent, bool triplet) {
    if (gridExponent < 1) return position;
    const int n = std::min(gridExponent, kCoarsestGrid);
    const std::int64_t p = position;
    if (!triplet) {
        const std::int64_t step = std::int64_t{1} << n;
        std::int64_t q = p / (step / 2);
        if (q % 2 != 0) q += 1;
        q >>= 1;
        return heldInRange(q * step, step);
    }
    const std::int64_t period = std::int64_t{2} << n;
    const std::int64_t base = p / period * period;
    const std::int64_t rem = p - base;
    const std::int64_t slot = period / 3;
    // With the grid 1/2 tick (n = 1) the slots lie one tick apart: every
    // position is one.
    if (slot / 2 == 0) return position;
    std::int64_t k = rem / (slot / 2);
    if (k % 2 != 0) k += 1;
    k >>= 1;
    return heldInRange(base + k * slot, slot);
}

Tick quantizedPosition(Tick position, int gridExponent, QuantizeMode mode, bool triplet) {
    const Tick target = quantizeTarget(position, gridExponent, triplet);
    if (mode != QuantizeMode::StartsNearer) return target;
    return static_cast<Tick>((std::int64_t{position} + target) / 2);
}

void quantizeNotes(Sequence& sequence, int gridExponent, QuantizeMode mode, bool triplet) {
    if (sequence.isAlias() || gridExponent < 1) return;
    const bool ends = mode == QuantizeMode::Ends;
    for (EventWalker walk(sequence.events); !walk.done(); walk.advance()) {
        Event& event = walk.event();
        if (event.marked == 0 || (ends ? !event.isNoteOff() : !event.isNoteOn())) continue;
        event.position = quantizedPosition(event.position, gridExponent, mode, triplet);
    }
    sortEvents(sequence);
}

}  // namespace trelvo
