#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "common/FixedString.h"
#include "model/SequenceKeeper.h"
#include "model/SongUnits.h"
#include "project/HistoryStep.h"

namespace trelvo {

class Project;
struct EventBlock;
struct Sequence;
struct Track;

// Which sequences' events a command may change in place, so that their lists
// are copied before it runs (a list the command leaves alone costs nothing
// once compared): none (commands that only move, create or remove whole
// sequences), the marked ones (the originals marked or shown by a marked
// alias), the first of every run of marked sequences that has more than one
// (what Merge appends to; the others go whole), every original of the active
// sequence's track (Subdivide walks on through the track), or one given
// sequence (the editor's).
enum class EventScope : std::uint8_t {
    None,
    Marked,
    MergeTargets,
    ActiveTrack,
    OneSequence,
    All
};

// What of a sequence the history puts back, apart from its list place and
// its events. Alias counts are counted afresh after every undo and redo.
struct SequenceHeader {
    Name name;
    Tick start = 0;
    Tick end = 0;
    std::int8_t transpose = 0;
    std::uint16_t marked = 0;
    std::uint16_t mute = 0;
    Sequence* original = nullptr;

    bool sameExceptMarks(const SequenceHeader& other) const {
        return name == other.name && start == other.start && end == other.end &&
               transpose == other.transpose && mute == other.mute && original == other.original;
    }
};

// A track's own settings, without its list and the player's cursors.
struct TrackSettings {
    Name name;
    std::uint8_t port = 0;
    std::uint8_t channel = 0;
    std::int8_t bankMsb = -1;
    std::int8_t bankLsb = -1;
    std::int8_t program = -1;
    std::int16_t shift = 0;
    std::uint16_t mute = 0;
    std::uint8_t automationLane = 0;

    bool operator==(const TrackSettings&) const = default;
};

// The tracks and their sequences as a command found them: every track's
// settings and list, every sequence's header, the event lists of the
// command's scope copied. While it lives it keeps the sequences the command
// removes (it is the song's sequence keeper). takeChange() compares with the
// song as the command left it and returns what changed, or none.
class SongStructureCapture final : private SequenceKeeper {
public:
    SongStructureCapture() = default;
    ~SongStructureCapture();
    SongStructureCapture(const SongStructureCapture&) = delete;
    SongStructureCapture& operator=(const SongStructureCapture&) = delete;

    // False when memory ran out for a copy; nothing is kept then.
    bool capture(Project& project, EventScope scope, const Sequence* oneSequence = nullptr);
    std::unique_ptr<HistoryChange> takeChange(Project& project);

private:
    void keep(Sequence& sequence) override;
    void releaseCopies();

    Project* project_ = nullptr;
    int trackCount_ = 0;
    std::uint16_t songLength_ = 0;
    std::array<TrackSettings, kMaxTracks> tracks_{};
    std::array<std::vector<Sequence*>, kMaxTracks> lists_{};
    std::unordered_map<Sequence*, SequenceHeader> headers_;
    std::unordered_map<Sequence*, EventBlock*> eventCopies_;
    std::vector<Sequence*> kept_;
};

// The change of one sequence's events only (the editor's net change): the
// sequence holds its new list, `before` is the list it had.
std::unique_ptr<HistoryChange> makeEventsChange(Project& project, Sequence& sequence,
                                                EventBlock* before);

// Reads a track's settings; writes them back, leaving its list alone.
TrackSettings trackSettingsOf(const Track& track);
void applyTrackSettings(Track& track, const TrackSettings& settings);
SequenceHeader headerOf(const Sequence& sequence);

}  // namespace trelvo
