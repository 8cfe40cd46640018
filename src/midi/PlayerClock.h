#pragma once

#include <cstdint>

#include "model/SongUnits.h"
#include "platform/clock/Clock.h"
#include "project/Project.h"

namespace trelvo {

// The player's clock: real time on the player's Clock turned into the song
// position through the tempo map, one tempo segment at a time.
//
// A segment runs from a real time at which the song position stood at a
// tick, at one tempo. A tempo change starts the next segment at the exact
// time its marker was reached (computed on the segment before), and the loop
// jump at the exact time the loop end was reached, so the position never
// drifts with the moments the thread happens to wake. Arithmetic is 64-bit
// nanoseconds; positions truncate, due times round up to the first
// nanosecond at which the position reaches the tick.
//
// Player thread only. Reads the marker list, which stays put while playing.
class PlayerClock {
public:
    explicit PlayerClock(const Project& project) : project_(&project) {}

    // Starts a segment at the position, with the markers in force there.
    void start(ClockTime now, Tick position);
    // Advances the position to `now`; takes at most one marker of each kind
    // that the position has reached. False when `now` lies before the
    // segment start (the position then stays at the segment's start).
    bool update(ClockTime now);

    // The markers in force at `loopStart`, kept for the loop jump.
    void takeLoopSnapshot(Tick loopStart);
    // The loop jump: a new segment at the snapshot, starting at the time the
    // loop end was reached, then advanced to `now`. Returns that time.
    ClockTime jumpToLoopStart(Tick loopEnd, ClockTime now);

    Tick position() const { return position_; }
    // When the song position reaches the tick on the current segment (on the
    // one before for a tick the tempo change left behind), never before the
    // start of playing or the last loop jump.
    ClockTime timeOfTick(Tick tick) const;
    // When playing started or the loop last jumped.
    ClockTime floorTime() const { return floor_; }
    // The song position at a time: on the current segment, on the one before
    // for a time the last tempo change left behind; a time before both (or
    // before the start or the last loop jump) gives the segment's start.
    // Ahead of the last update it runs on at the current tempo.
    Tick positionAt(ClockTime time) const;

    // Beats per minute in force, 0 counting as 1.
    std::uint32_t tempo() const { return segment_.tempo; }
    // 234375 / tempo (234375 = 60000000 / 256), truncated.
    std::int32_t microsecondsPerTick() const;
    // Milliseconds × bpm × 256 / 60000, truncated toward zero.
    Tick latencyTicks(int latencyMilliseconds) const;

    const MarkersInForce& markers() const { return markers_; }
    // Whether a marker in force changed since the last call.
    bool takeMarkersChanged();

private:
    struct Segment {
        ClockTime start{};
        Tick base = 0;  // song position at the start
        std::uint32_t tempo = 120;
    };

    static Segment segmentAt(ClockTime start, Tick base, const Marker* tempoMarker);
    static ClockTime timeOn(const Segment& segment, Tick tick);
    void advanceMarkers();
    void advanceOne(MarkerType type, Marker*& inForce);

    const Project* project_;
    MarkersInForce markers_;
    Segment segment_;
    Segment previous_;
    bool hasPrevious_ = false;
    ClockTime floor_{};
    Tick position_ = 0;
    bool markersChanged_ = false;
    MarkersInForce loopMarkers_;
    Tick loopStart_ = 0;
};

}  // namespace trelvo
