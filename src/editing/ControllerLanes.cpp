/*
 * Translates between the lanes of the controller editor and channel messages, collects the lanes a
 * sequence needs and gives them their labels and display traits. Event matching and
 * LaneList::append both rest on laneStatusClass, whose 0 means that a kind is no lane. Building a
 * list scans the events once into presence flags and then appends in a fixed order, so the result
 * does not depend on the order of the events.
 */
#include "editing/ControllerLanes.h"

#include "model/EventList.h"
#include "model/Sequence.h"

namespace trelvo {

namespace {

constexpr std::uint8_t kControlChangeClass = 0xB0;

bool isControllerLane(LaneKind kind) {
    // LaneKind is a signed byte, so not negative already means 0..127 and no upper check is
    // needed.
    return kind >= 0;
}

bool isOtherMessageLane(LaneKind kind) {
    return kind >= kPolyPressureLane && kind <= kPitchBendLane;
}

}  // namespace

std::uint8_t laneStatusClass(LaneKind kind) {
    if (isControllerLane(kind) || kind == kAnyControllerLane) return kControlChangeClass;
    // The kinds -5..-1 lie in status order: -5 gives 0xA0, -3 gives 0xC0 and -1 gives 0xE0.
    if (isOtherMessageLane(kind)) return static_cast<std::uint8_t>(0xA0 + 16 * (kind + 5));
    return 0;
}

bool isLaneEvent(const Event& event, LaneKind kind) {
    const std::uint8_t statusClass = laneStatusClass(kind);
    if (statusClass == 0 || event.kind() != statusClass) return false;
    // kAnyControllerLane gets this far on the class alone, so it matches each control change
    // whatever its number.
    return !isControllerLane(kind) || event.data1 == static_cast<std::uint8_t>(kind);
}

bool LaneList::append(LaneKind kind) {
    if (count_ >= kMaxLanes || laneStatusClass(kind) == 0) return false;
    kinds_[static_cast<std::size_t>(count_++)] = kind;
    return true;
}

void LaneList::clear() {
    kinds_.fill(kNoLane);
    count_ = 0;
}

LaneList buildLaneList(const Sequence& sequence) {
    // Which of poly pressure, -, program change, channel pressure, pitch bend
    // occur (the control change class has its numbers instead).
    std::array<bool, 5> classes{};
    std::array<bool, 128> controllers{};
    for (EventWalker walk(sequence.events); !walk.done(); walk.advance()) {
        const Event& event = walk.event();
        if (event.isControlChange()) {
            // A number beyond 127 (a damaged file) has no lane.
            if (event.data1 < controllers.size()) controllers[event.data1] = true;
        } else if (event.kind() >= 0xA0 && event.kind() <= 0xE0) {
            // The index equals kind + 5 of the lane: 0xE0 gives 4, as does pitch bend with -1 + 5.
            classes[static_cast<std::size_t>((event.kind() - 0xA0) >> 4)] = true;
        }
    }
    // At most 4 message lanes and 128 controllers follow, 132 of the kMaxLanes places, so no
    // append here fails for want of room.
    LaneList lanes;
    for (LaneKind kind = kPolyPressureLane; kind <= kPitchBendLane; ++kind) {
        if (kind != kAnyControllerLane && classes[static_cast<std::size_t>(kind + 5)])
            lanes.append(kind);
    }
    for (int number = 0; number < 128; ++number) {
        if (controllers[static_cast<std::size_t>(number)])
            lanes.append(static_cast<LaneKind>(number));
    }
    return lanes;
}

bool addLane(LaneList& lanes, int chosenController) {
    // Checked before the cast narrows to a signed byte: 255 would otherwise turn into -1, the
    // pitch bend lane.
    if (chosenController < 0 || chosenController > 127) return false;
    return lanes.append(static_cast<LaneKind>(chosenController));
}

std::string laneLabel(LaneKind kind, const ControllerTable* names) {
    switch (kind) {
        case kPolyPressureLane:
            return "PolyPress";
        case kAnyControllerLane:
            return "Ctrl";
        case kProgramLane:
            return "Prog";
        case kChannelPressureLane:
            return "ChanPress";
        case kPitchBendLane:
            return "PitchBend";
        default:
            break;
    }
    if (!isControllerLane(kind)) return {};
    const auto number = static_cast<std::size_t>(kind);
    if (names != nullptr) return std::string(names->names[number].view());
    return std::string(defaultControllerName(kind).view());
}

bool laneIsCentred(LaneKind kind, const ControllerTable* names) {
    if (kind == kPitchBendLane) return true;
    return isControllerLane(kind) && names != nullptr &&
           (names->kinds[static_cast<std::size_t>(kind)] & kControllerCentred) != 0;
}

bool laneIsSwitch(LaneKind kind, const ControllerTable* names) {
    return isControllerLane(kind) && names != nullptr &&
           (names->kinds[static_cast<std::size_t>(kind)] & kControllerSwitch) != 0;
}

}  // namespace trelvo
