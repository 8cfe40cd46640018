/*
 * Counts ticks from the start of the current tempo segment instead of adding up small steps, so
 * the truncation of one update does not carry into the next. start() lays the first segment,
 * jumpToLoopStart() replaces it, and update() opens a new one at a tempo marker before it steps
 * the signature and text markers. timeOfTick() and positionAt() read those same segments, so what
 * they answer depends on the last of these calls.
 */
#include "midi/PlayerClock.h"

#include <algorithm>
#include <limits>

#include "model/Markers.h"
#include "model/TimeConversion.h"

namespace trelvo {

namespace {

constexpr std::int64_t kNanosecondsPerMinute = 60'000'000'000;
constexpr std::uint32_t kTempoWithoutMarker = 120;

// Ticks per minute at a tempo.
std::int64_t ticksPerMinute(std::uint32_t tempo) {
    return std::int64_t{tempo} * kTicksPerBeat;
}

// Split into whole minutes and the rest, so that the products stay within
// 64 bits for any span a song can have, with the same truncation as one
// division would give.
std::int64_t ticksIn(ClockDuration elapsed, std::uint32_t tempo) {
    const std::int64_t rate = ticksPerMinute(tempo);
    const std::int64_t ns = elapsed.count();
    return ns / kNanosecondsPerMinute * rate +
           ns % kNanosecondsPerMinute * rate / kNanosecondsPerMinute;
}

// The first nanosecond at which that many ticks have passed.
std::int64_t nanosecondsFor(std::int64_t ticks, std::uint32_t tempo) {
    const std::int64_t rate = ticksPerMinute(tempo);
    if (ticks < 0) return -nanosecondsFor(-ticks, tempo);
    // Rounding up keeps this in step with ticksIn(). At 140 bpm the rate is 35840 and tick 1 falls
    // at 1674107.14 ns: 1674107 ns still counts as 0 ticks, 1674108 ns as 1.
    const std::int64_t rest = ticks % rate * kNanosecondsPerMinute;
    return ticks / rate * kNanosecondsPerMinute + (rest + rate - 1) / rate;
}

Tick clampTick(std::int64_t value) {
    return static_cast<Tick>(std::clamp<std::int64_t>(value, std::numeric_limits<Tick>::min(),
                                                      std::numeric_limits<Tick>::max()));
}

bool reached(const Marker& marker, Tick position) {
    // Without the sign test, position -1 would become 4294967295 in the cast and every marker
    // would count as reached.
    return position >= 0 && marker.position <= static_cast<std::uint32_t>(position);
}

Marker* firstOfType(const Project& project, MarkerType type) {
    for (Marker* m = project.markers.head(); m != nullptr; m = m->next)
        if (m->type == type) return m;
    return nullptr;
}

MarkersInForce markersAt(const Project& project, Tick position) {
    return {markerInForce(project, MarkerType::Tempo, position),
            markerInForce(project, MarkerType::Signature, position),
            markerInForce(project, MarkerType::Text, position)};
}

}  // namespace

PlayerClock::Segment PlayerClock::segmentAt(ClockTime start, Tick base, const Marker* tempoMarker) {
    return {start, base,
            tempoMarker != nullptr ? effectiveTempo(*tempoMarker) : kTempoWithoutMarker};
}

ClockTime PlayerClock::timeOn(const Segment& segment, Tick tick) {
    return segment.start +
           ClockDuration(nanosecondsFor(std::int64_t{tick} - segment.base, segment.tempo));
}

void PlayerClock::start(ClockTime now, Tick position) {
    markers_ = markersAt(*project_, position);
    segment_ = segmentAt(now, position, markers_.tempo);
    hasPrevious_ = false;
    floor_ = now;
    position_ = position;
    markersChanged_ = true;
}

bool PlayerClock::update(ClockTime now) {
    const bool inOrder = now >= segment_.start;
    const ClockDuration elapsed = inOrder ? now - segment_.start : ClockDuration::zero();
    position_ = clampTick(segment_.base + ticksIn(elapsed, segment_.tempo));

    Marker* next = markers_.tempo != nullptr ? nextMarkerOfType(*markers_.tempo)
                                             : firstOfType(*project_, MarkerType::Tempo);
    if (next != nullptr && reached(*next, position_)) {
        const auto at = static_cast<Tick>(next->position);
        // Measured at the old tempo, before segment_ is replaced. From tick 0 at 120 bpm with a 60
        // bpm marker at tick 512, an update at 1.5 s first gives tick 768; the marker was reached
        // at 1 s, and the remaining 0.5 s at 60 bpm adds 128, so the position becomes 640.
        const ClockTime reachedAt = std::max(timeOn(segment_, at), segment_.start);
        previous_ = segment_;
        hasPrevious_ = true;
        segment_ = segmentAt(reachedAt, at, next);
        markers_.tempo = next;
        markersChanged_ = true;
        const ClockDuration since = std::max(now - reachedAt, ClockDuration::zero());
        position_ = clampTick(segment_.base + ticksIn(since, segment_.tempo));
    }
    // These two come after the tempo step because they compare with position_, which that step may
    // have moved back; a text marker at tick 700 in the example above must not be taken yet.
    advanceOne(MarkerType::Signature, markers_.signature);
    advanceOne(MarkerType::Text, markers_.text);
    return inOrder;
}

void PlayerClock::advanceOne(MarkerType type, Marker*& inForce) {
    Marker* next = inForce != nullptr ? nextMarkerOfType(*inForce) : firstOfType(*project_, type);
    if (next == nullptr || !reached(*next, position_)) return;
    inForce = next;
    markersChanged_ = true;
}

void PlayerClock::takeLoopSnapshot(Tick loopStart) {
    loopMarkers_ = markersAt(*project_, loopStart);
    loopStart_ = loopStart;
}

ClockTime PlayerClock::jumpToLoopStart(Tick loopEnd, ClockTime now) {
    // Must be read before segment_ is overwritten, as it is worked out on the segment that ran
    // into the loop end. The limit to now keeps the new segment from starting in the future. If
    // the loop end fell at 2 s and now is 2.01 s, update() carries the 10 ms over, 5 ticks at 120
    // bpm.
    const ClockTime at = std::min(timeOfTick(loopEnd), now);
    markers_ = loopMarkers_;
    segment_ = segmentAt(at, loopStart_, markers_.tempo);
    // The segment before the jump lies in another pass of the loop, so its ticks must not answer
    // for those before loopStart_.
    hasPrevious_ = false;
    floor_ = at;
    markersChanged_ = true;
    update(now);
    return at;
}

ClockTime PlayerClock::timeOfTick(Tick tick) const {
    const Segment& on = hasPrevious_ && tick < segment_.base ? previous_ : segment_;
    return std::max(timeOn(on, tick), floor_);
}

Tick PlayerClock::positionAt(ClockTime time) const {
    const Segment& on = hasPrevious_ && time < segment_.start ? previous_ : segment_;
    if (time <= on.start) return on.base;
    return clampTick(on.base + ticksIn(time - on.start, on.tempo));
}

std::int32_t PlayerClock::microsecondsPerTick() const {
    return static_cast<std::int32_t>(234375 / segment_.tempo);
}

Tick PlayerClock::latencyTicks(int latencyMilliseconds) const {
    return clampTick(std::int64_t{latencyMilliseconds} * segment_.tempo * kTicksPerBeat / 60000);
}

bool PlayerClock::takeMarkersChanged() {
    const bool changed = markersChanged_;
    markersChanged_ = false;
    return changed;
}

}  // namespace trelvo
