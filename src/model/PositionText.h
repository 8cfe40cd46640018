#pragma once

#include <string>

#include "model/Marker.h"
#include "model/SongUnits.h"

namespace trelvo {

class Song;

// A time split for the SMPTE ruler, the position displays and the editor.
struct SmpteFields {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int frames = 0;

    friend bool operator==(const SmpteFields&, const SmpteFields&) = default;
};

SmpteFields smpteFields(const Song& project, SongTime time);
// "%d:%d:%d:%d"
std::string timeText(const Song& project, SongTime time);

// Bar, beat and sixteenth of a position, each counted from 1.
struct BarPosition {
    int bar = 1;
    int beat = 1;
    int sixteenth = 1;

    friend bool operator==(const BarPosition&, const BarPosition&) = default;
};

// Counted from a signature marker (the one in force at the position); without
// one, from bar 1 at tick 0 in 4/4. A bar of 0 beats counts as one beat.
// A negative position counts as 0.
BarPosition barPositionFrom(const Marker* signature, Tick position);
BarPosition barPosition(const Song& project, Tick position);
// "%d | %d | %d"
std::string barPositionText(const Song& project, Tick position);

// Beats, sixteenths of the beat and ticks of the sixteenth since a sequence's
// start, each counted from 0 (truncated toward zero before the start).
struct RelativePosition {
    long beat = 0;
    long sixteenth = 0;
    long tick = 0;

    friend bool operator==(const RelativePosition&, const RelativePosition&) = default;
};

RelativePosition relativePosition(Tick offset);
// "%ld | %ld | %ld"
std::string relativePositionText(Tick offset);

// A signature marker's beats as "%d/4": a beat is always a quarter note.
std::string signatureText(const Marker& signature);

}  // namespace trelvo
