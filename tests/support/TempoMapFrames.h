#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "model/Markers.h"
#include "model/SongUnits.h"
#include "model/TimeConversion.h"
#include "project/Project.h"

namespace trelvo::test {

// Nanoseconds from tick 0 to `tick` through the project's tempo markers, at
// the resolution the player works in (the 1/600 s of tickToTime is 80 frames
// at 48 kHz, far too coarse to judge frames by). A tick lasts
// 60 s / (bpm × 256); each segment starts when the one before reaches its
// marker.
inline double nanosecondsOfTick(const Project& project, Tick tick) {
    const Marker* inForce = markerInForce(project, MarkerType::Tempo, 0);
    if (inForce == nullptr) return 0;
    double start = 0;
    Tick base = 0;
    for (const Marker* next = nextMarkerOfType(*inForce); next != nullptr;
         next = nextMarkerOfType(*next)) {
        const Tick at = static_cast<Tick>(next->position);
        if (at > tick) break;
        start += static_cast<double>(at - base) * 60e9 / (effectiveTempo(*inForce) * 256.0);
        base = at;
        inForce = next;
    }
    return start + static_cast<double>(tick - base) * 60e9 / (effectiveTempo(*inForce) * 256.0);
}

inline double framesOfNanoseconds(double nanoseconds, double sampleRate) {
    return nanoseconds * sampleRate / 1e9;
}

// How far each landed frame lies from its ideal one, in frames: the ideal
// frames are the tempo map's times of `ticks` from an anchor chosen so that
// the first one lands exactly (the offset between the player's clock and the
// server's frame counter is unknown to a client).
inline std::vector<double> frameErrors(const Project& project, const std::vector<Tick>& ticks,
                                       const std::vector<std::uint32_t>& landed,
                                       double sampleRate) {
    std::vector<double> errors;
    if (ticks.empty() || landed.size() != ticks.size()) return errors;
    const double firstIdeal = framesOfNanoseconds(nanosecondsOfTick(project, ticks[0]), sampleRate);
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        const double ideal =
            framesOfNanoseconds(nanosecondsOfTick(project, ticks[i]), sampleRate) - firstIdeal;
        // Frame differences modulo 2^32: the server's counter may wrap.
        const auto actual = static_cast<std::int32_t>(landed[i] - landed[0]);
        errors.push_back(static_cast<double>(actual) - ideal);
    }
    return errors;
}

}  // namespace trelvo::test
