/*
 * Converts between ticks, time and frames through the tempo markers. computeTempoTimes chains a
 * time onto each tempo marker; tickToTime and timeToTick then find the last marker before their
 * input and count on from it at its tempo. They search the index while it matches the list's
 * revision and otherwise walk the markers, so the stored times must be current in both cases.
 */
#include "model/TimeConversion.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "model/Markers.h"
#include "model/Song.h"

namespace trelvo {

namespace {

// Below this many markers the walk is as quick as a search, and the index
// would only cost an allocation.
constexpr std::size_t kIndexedFromMarkers = 16;

// Held in 64 bits so that results are compared with the limits before they are narrowed.
constexpr std::uint64_t kTopTime = std::numeric_limits<SongTime>::max();
constexpr std::uint64_t kTopTick = std::numeric_limits<Tick>::max();

SongTime timeWithin(std::uint64_t time) {
    return static_cast<SongTime>(std::min(time, kTopTime));
}

// Null once the list's revision has moved on from the one the index was built at; callers then
// walk the list.
const TempoIndex* validIndex(const Song& project) {
    const MarkerList& list = project.markers;
    return list.tempoIndex().validAt(list.revision()) ? &list.tempoIndex() : nullptr;
}

Marker* firstTempoMarker(const Song& project) {
    if (const TempoIndex* index = validIndex(project)) return index->first();
    return markerInForce(project, MarkerType::Tempo, 0);
}

// From the first tempo marker, on to each next one whose position is below p.
Marker* tempoMarkerForTick(const Song& project, std::uint32_t p) {
    if (const TempoIndex* index = validIndex(project)) return index->lastBeforePosition(p);
    Marker* m = markerInForce(project, MarkerType::Tempo, 0);
    if (m == nullptr) return nullptr;
    // The comparison is strict: a tick exactly on a marker is still counted from the marker before
    // it.
    for (Marker* n = nextMarkerOfType(*m); n != nullptr && n->position < p;
         n = nextMarkerOfType(*n))
        m = n;
    return m;
}

// The same by time: on to each next one whose time is below t.
Marker* tempoMarkerForTime(const Song& project, Marker& first, SongTime t) {
    if (const TempoIndex* index = validIndex(project)) return index->lastBeforeTime(t);
    Marker* m = &first;
    for (Marker* n = nextMarkerOfType(*m); n != nullptr && n->time < t; n = nextMarkerOfType(*n))
        m = n;
    return m;
}

}  // namespace

// 600 units divide evenly by 24, 25 and 30, so no frame length is rounded.
SongTime frameLength(int frameRateIndex) {
    switch (frameRateIndex) {
        case 0:
            return 25;
        case 1:
            return 24;
        case 2:
            return 20;
        default:
            return 0;
    }
}

std::uint32_t effectiveTempo(const Marker& tempoMarker) {
    return std::max<std::uint32_t>(tempoMarker.value, 1);
}

void computeTempoTimes(Song& project) {
    MarkerList& list = project.markers;
    Marker* first = markerInForce(project, MarkerType::Tempo, 0);
    if (first == nullptr) {
        list.tempoIndex().invalidate();
        return;
    }
    first->time = project.smpteStart;
    std::size_t count = 1;
    Marker* m = first;
    for (Marker* n = nextMarkerOfType(*m); n != nullptr; n = nextMarkerOfType(*n)) {
        // Ticks past the last whole beat are dropped. 1024 ticks at tempo 120 are 4 beats, 4 *
        // 36000 / 120 = 1200 units or two seconds.
        const std::uint64_t beats = (n->position - m->position) / kTicksPerBeat;
        n->time = timeWithin(m->time + beats * kTimePerMinute / effectiveTempo(*m));
        m = n;
        ++count;
    }
    if (list.size() >= kIndexedFromMarkers) {
        // Comes after the loop, when every time is set, and records the revision that validIndex
        // compares.
        list.tempoIndex().rebuild(first, count, list.revision());
    } else {
        list.tempoIndex().invalidate();
    }
}

SongTime tickToTime(const Song& project, Tick position) {
    const std::uint32_t p = position < 0 ? 0u : static_cast<std::uint32_t>(position);
    const Marker* m = tempoMarkerForTick(project, p);
    if (m == nullptr) return 0;
    const std::uint64_t ticks = p - m->position;
    // Dividing by the tempo before scaling drops the fraction: at 120, 1 tick gives 0 and 2 ticks
    // give 600 / 256 = 2. Another order of the factors would change results.
    const std::uint64_t scaled = ticks * 60 / effectiveTempo(*m) * kTimePerSecond;
    return timeWithin(m->time + scaled / kTicksPerBeat);
}

Tick timeToTick(const Song& project, SongTime time) {
    Marker* first = firstTempoMarker(project);
    // Also keeps the unsigned subtraction below from wrapping.
    if (first == nullptr || time < first->time) return 0;
    const Marker* m = tempoMarkerForTime(project, *first, time);
    // At tempo 120, 1200 units after the marker are 20 tenths, 20 * 30720 / 600 = 1024 ticks; 1259
    // units give the same.
    const std::uint64_t tenths = (time - m->time) / 60;
    const std::uint64_t ticks = tenths * (effectiveTempo(*m) * kTicksPerBeat) / kTimePerSecond;
    return static_cast<Tick>(std::min(m->position + ticks, kTopTick));
}

SongTime smpteToTime(const Song& project, int hours, int minutes, int seconds, int frames) {
    // Signed, so a negative part can offset the others before the total is clamped. 1 minute, 2
    // seconds and 12 frames at 25 fps make 36000 + 1200 + 288 = 37488.
    const std::int64_t time = std::int64_t{hours} * kTimePerHour +
                              std::int64_t{minutes} * kTimePerMinute +
                              std::int64_t{seconds} * kTimePerSecond +
                              std::int64_t{frames} * frameLength(project.frameRateIndex);
    return static_cast<SongTime>(std::clamp<std::int64_t>(time, 0, kTopTime));
}

int timeToFrames(const Song& project, SongTime time) {
    const SongTime frame = frameLength(project.frameRateIndex);
    // An unknown rate has length 0 and would divide by zero below.
    if (frame == 0) return 0;
    return static_cast<int>(time % kTimePerSecond / frame);
}

}  // namespace trelvo
