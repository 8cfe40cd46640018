#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "instruments/Instrument.h"
#include "model/Event.h"

namespace trelvo {

struct Sequence;

// A lane of the controller editor: 0..127 a controller number, negative the
// other non-note channel messages.
using LaneKind = std::int8_t;

inline constexpr LaneKind kPolyPressureLane = -5;
inline constexpr LaneKind kAnyControllerLane = -4;  // every control change; never listed
inline constexpr LaneKind kProgramLane = -3;
inline constexpr LaneKind kChannelPressureLane = -2;
inline constexpr LaneKind kPitchBendLane = -1;
inline constexpr LaneKind kNoLane = -128;

inline constexpr int kMaxLanes = 134;
// What the controller choice window answers when the user cancels.
inline constexpr int kNoControllerChosen = 128;

// Whether an event belongs to a lane: its status class (any channel) and,
// for a controller lane, its controller number.
bool isLaneEvent(const Event& event, LaneKind kind);

// Events the controller operations work on: every class above the notes.
inline bool isControllerClass(const Event& event) {
    return event.kind() > 0x90;
}

// The lanes shown, in order: the first `count` kinds in use, the rest kNoLane.
class LaneList {
public:
    LaneList() { kinds_.fill(kNoLane); }

    int count() const { return count_; }
    // kNoLane beyond the lanes in use.
    LaneKind at(int index) const {
        return index >= 0 && index < count_ ? kinds_[static_cast<std::size_t>(index)] : kNoLane;
    }
    const std::array<LaneKind, kMaxLanes>& kinds() const { return kinds_; }

    // Appends a lane (an existing one may be listed twice). False when the
    // list is full or the kind is no lane.
    bool append(LaneKind kind);
    void clear();

private:
    std::array<LaneKind, kMaxLanes> kinds_{};
    int count_ = 0;
};

// The lanes of a sequence's events: poly pressure, program change, channel
// pressure and pitch bend as far as present, then the controller numbers
// present in ascending order.
LaneList buildLaneList(const Sequence& sequence);

// Controller > "Add...": appends the controller the choice window answered;
// kNoControllerChosen (cancel) and numbers outside 0..127 change nothing.
// True when a lane was added.
bool addLane(LaneList& lanes, int chosenController);

// The label of a lane: the fixed names of the other messages, the name the
// instrument's controller table gives a controller ("(Contr. %d)" without a
// table).
std::string laneLabel(LaneKind kind, const ControllerTable* names);

// Pitch bend is always centred, the other messages never; a controller as its
// table's kind says. Only controllers can be switches.
bool laneIsCentred(LaneKind kind, const ControllerTable* names);
bool laneIsSwitch(LaneKind kind, const ControllerTable* names);

}  // namespace trelvo
