#pragma once

#include <cstdint>

#include "model/Marker.h"
#include "model/SongUnits.h"

namespace trelvo {

class Song;

inline constexpr SongTime kTimePerSecond = 600;
inline constexpr SongTime kTimePerMinute = 36000;
inline constexpr SongTime kTimePerHour = 2160000;

// Time units of one frame at a frame rate index: 25 at 24 fps, 24 at 25 fps,
// 20 at 30 fps; 0 for an unknown index.
SongTime frameLength(int frameRateIndex);

// The tempo a conversion uses: the marker's beats per minute, 0 counting as 1
// (only a damaged file brings a 0; the slowest tempo keeps time running).
std::uint32_t effectiveTempo(const Marker& tempoMarker);

// Gives every tempo marker from the one in force at 0 on its time: the first
// gets the SMPTE start, each later one the time of the one before plus its
// whole beats to it at that tempo. Nothing when no tempo marker is in force
// at 0. Also rebuilds the index the conversions search in long lists.
//
// Run it after every change of a tempo marker or of the SMPTE start, and not
// while another thread converts: the index it rebuilds is read unlocked.
void computeTempoTimes(Song& project);

// Tick to time in 1/600 second through the tempo map, with the SMPTE start.
// 0 when no tempo marker is in force at 0; a negative tick counts as 0.
// Computed in 64 bits (the 32-bit formula wraps after 7.7 hours at one tempo);
// times beyond the 32-bit range stay at its top.
SongTime tickToTime(const Song& project, Tick position);

// Time to tick, resolving to tenths of a second. 0 when no tempo marker is in
// force at 0 or the time lies before its time. Computed in 64 bits; ticks
// beyond the Tick range stay at its top.
Tick timeToTick(const Song& project, SongTime time);

// Hours, minutes, seconds and frames at the project's frame rate to time;
// negative totals count as 0.
SongTime smpteToTime(const Song& project, int hours, int minutes, int seconds, int frames);

// The frame within the second; 0 at an unknown frame rate index.
int timeToFrames(const Song& project, SongTime time);

}  // namespace trelvo
