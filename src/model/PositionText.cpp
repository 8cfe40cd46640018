/*
 * Splits song times and tick positions into display fields and formats them as text. The text
 * functions for times and positions call the splitting ones, so fields and text agree. barPosition
 * looks up the signature in force and leaves the arithmetic to barPositionFrom, which also serves
 * a caller already holding the marker.
 */
#include "model/PositionText.h"

#include <algorithm>
#include <cstdint>

#include "catalog/MessageFormat.h"
#include "model/Markers.h"
#include "model/Song.h"
#include "model/TimeConversion.h"

namespace trelvo {

SmpteFields smpteFields(const Song& project, SongTime time) {
    const SongTime hours = time / kTimePerHour;
    const SongTime minutes = time / kTimePerMinute;
    SmpteFields fields;
    fields.hours = static_cast<int>(hours);
    // Minutes and seconds are first totals of the whole time, so the larger unit is taken off: 1 h
    // 2 min 3 s gives 62 - 60 = 2 and 3723 - 3720 = 3.
    fields.minutes = static_cast<int>(minutes - 60 * hours);
    fields.seconds = static_cast<int>(time / kTimePerSecond - 60 * minutes);
    fields.frames = timeToFrames(project, time);
    return fields;
}

std::string timeText(const Song& project, SongTime time) {
    const SmpteFields f = smpteFields(project, time);
    return formatMessage("%d:%d:%d:%d", {f.hours, f.minutes, f.seconds, f.frames});
}

BarPosition barPositionFrom(const Marker* signature, Tick position) {
    const std::uint32_t p = position < 0 ? 0u : static_cast<std::uint32_t>(position);
    std::uint32_t start = 0;
    std::uint32_t firstBar = 1;
    std::uint32_t beatsPerBar = 4;
    if (signature != nullptr) {
        start = signature->position;
        firstBar = signature->value;
        beatsPerBar = std::max<std::uint32_t>(signature->beats, 1);
    }
    // A marker beyond the position isn't in force there: count from it.
    const std::uint32_t beats = p > start ? (p - start) / kTicksPerBeat : 0;
    BarPosition bar;
    // Seven whole beats into a 3-beat signature that begins at bar 5 give bar 5 + 7 / 3 = 7 and
    // beat 7 % 3 + 1 = 2.
    bar.bar = static_cast<int>(firstBar + beats / beatsPerBar);
    bar.beat = static_cast<int>(beats % beatsPerBar + 1);
    bar.sixteenth = static_cast<int>(p / kTicksPerSixteenth % 4 + 1);
    return bar;
}

BarPosition barPosition(const Song& project, Tick position) {
    return barPositionFrom(markerInForce(project, MarkerType::Signature, position), position);
}

std::string barPositionText(const Song& project, Tick position) {
    const BarPosition b = barPosition(project, position);
    return formatMessage("%d | %d | %d", {b.bar, b.beat, b.sixteenth});
}

RelativePosition relativePosition(Tick offset) {
    RelativePosition r;
    r.beat = offset / kTicksPerBeat;
    r.sixteenth = offset / kTicksPerSixteenth % 4;
    // Before the start the remainders are zero or negative too: an offset of -1 gives 0, 0, -1.
    r.tick = offset % kTicksPerSixteenth;
    return r;
}

std::string relativePositionText(Tick offset) {
    const RelativePosition r = relativePosition(offset);
    return formatMessage("%ld | %ld | %ld", {r.beat, r.sixteenth, r.tick});
}

std::string signatureText(const Marker& signature) {
    return formatMessage("%d/4", {static_cast<int>(signature.beats)});
}

}  // namespace trelvo
