#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "model/SongUnits.h"

namespace trelvo {

class Song;
struct Sequence;

enum class SequenceZone : std::uint8_t { Body = 0, FirstBeat = 1, LastBeat = 2 };

struct SequenceHit {
    Sequence* sequence = nullptr;
    SequenceZone zone = SequenceZone::Body;
};

// The sequence under a position of a track (the last in the list when they
// overlap) and which part of it the position hits.
SequenceHit sequenceAt(const Song& project, int track, Tick position);

void markTrackSequences(Song& project, int track);
void markFromPosition(Song& project, Tick position);
void unmarkAllSequences(Song& project);
void toggleMarksInArea(Song& project, int trackA, int trackB, Tick tickA, Tick tickB);

struct MarkedSpan {
    Tick start = 0;
    Tick end = 0;
    bool anyMarked = false;
};
MarkedSpan markedSpan(const Song& project);

void summarizeMarkedSequences(Song& project);
void clearSelectionSummary(Song& project);
void renameMarkedSequences(Song& project, std::string_view name);
void setMarkedTranspose(Song& project, std::int8_t semitones);
void setMarkedMute(Song& project, std::uint16_t mute);

}  // namespace trelvo
