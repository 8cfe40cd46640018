#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "model/SongUnits.h"

namespace trelvo {

class Project;
struct Sequence;

enum class SequenceZone : std::uint8_t { Body = 0, FirstBeat = 1, LastBeat = 2 };

struct SequenceHit {
    Sequence* sequence = nullptr;
    SequenceZone zone = SequenceZone::Body;
};

// The sequence under a position of a track (the last in the list when they
// overlap) and which part of it the position hits.
SequenceHit sequenceAt(const Project& project, int track, Tick position);

void markTrackSequences(Project& project, int track);
void markFromPosition(Project& project, Tick position);
void unmarkAllSequences(Project& project);
void toggleMarksInArea(Project& project, int trackA, int trackB, Tick tickA, Tick tickB);

struct MarkedSpan {
    Tick start = 0;
    Tick end = 0;
    bool anyMarked = false;
};
MarkedSpan markedSpan(const Project& project);

void summarizeMarkedSequences(Project& project);
void clearSelectionSummary(Project& project);
void renameMarkedSequences(Project& project, std::string_view name);
void setMarkedTranspose(Project& project, std::int8_t semitones);
void setMarkedMute(Project& project, std::uint16_t mute);

}  // namespace trelvo
