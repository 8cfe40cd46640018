#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "mixer/AutomationCurve.h"
#include "model/PortTable.h"
#include "model/SongUnits.h"

namespace trelvo {

// Curve types in their fixed order: 0 volume, 1 panorama, 2..7 the mixer
// knobs 0..5. A track's automation lane is the type + 1 (0 shows none).
inline constexpr int kAutomationTypes = 8;
inline constexpr int kAutomationVolume = 0;
inline constexpr int kAutomationPanorama = 1;
inline constexpr int kAutomationFirstKnob = 2;
inline constexpr int kAutomationChannels = 16;

// The curve type an automation lane shows; none for lane 0 and for lanes a
// damaged file brings beyond 8.
constexpr std::optional<int> automationTypeOfLane(int lane) {
    if (lane < 1 || lane > kAutomationTypes) return std::nullopt;
    return lane - 1;
}

// The automation curves of every output port, channel and curve type, and
// the automation clipboard (one copied curve, or none).
//
// Points are allocated one by one through the allocation hook; a point that
// can't be had is left out without a message.
//
// Threads: every member runs on the application thread; the player thread
// only reads curves (curve(), first(), next(), position(), value()). Points
// taken out of a curve while the player may stand on them are retired, not
// freed: they keep their next link and stay allocated until
// releaseRetiredPoints() or clearAutomation(), which run only while the
// player walks no curve. So the application may edit any curve during
// playback, and the player never follows a link into freed memory.
//
// Ports, channels and types out of range (a track without a fixed channel,
// numbers from a file) name no curve: operations on them do nothing.
class Automation {
public:
    Automation() = default;
    ~Automation();  // the curves, the retired points and the clipboard
    Automation(const Automation&) = delete;
    Automation& operator=(const Automation&) = delete;

    // None out of range.
    const AutomationCurve* curve(int port, int channel, int type) const;

    // New project, project load; the player is stopped. Every curve is
    // emptied and the retired points are released; the clipboard survives.
    void clearAutomation();

    // The new point, at its place by position after the points with the same
    // position; value kept to 0..127. None when memory is short.
    AutomationPoint* addAutomationPoint(int port, int channel, int type, Tick position, int value);
    // Nothing unless the point is on that curve.
    void removeAutomationPoint(int port, int channel, int type, AutomationPoint* point);
    // Moves a point of that curve to a position, relinking it when it passes
    // a neighbour (it then goes after the points with its new position). A
    // drag kept between the neighbours only stores the position.
    void moveAutomationPoint(int port, int channel, int type, AutomationPoint* point,
                             Tick position);
    void freeCurve(int port, int channel, int type);
    // The first point lying in the beat of the position (positions and the
    // given one rounded down to a multiple of 256), or none.
    AutomationPoint* pointAtBeat(int port, int channel, int type, Tick position) const;
    // Every point with from <= position <= to.
    void removePointsInRange(int port, int channel, int type, Tick from, Tick to);

    // The clipboard becomes a copy of the curve; an empty curve leaves the
    // clipboard empty.
    void copyCurve(int port, int channel, int type);
    // The curve is replaced by a copy of the clipboard; nothing happens
    // while the clipboard is empty. The copy is built first and takes the
    // old points' place in one step, so the player sees either curve whole.
    void pasteCurve(int port, int channel, int type);
    void freeAutomationClipboard();

    // The curve's points become the given ones (in order by position), in
    // one step as a paste does, so the player sees either curve whole; the
    // project history puts curves back with it. Points that can't be had
    // are left out.
    struct PointValue {
        Tick position = 0;
        int value = 0;
        bool operator==(const PointValue&) const = default;
    };
    void replaceCurve(int port, int channel, int type, std::span<const PointValue> points);
    const AutomationCurve& clipboard() const { return clipboard_; }

    // Releases the points retired by removals and pastes. Only while the
    // player walks no curve (it has stopped and gone idle).
    void releaseRetiredPoints();
    std::size_t retiredPointCount() const { return retiredCount_; }

private:
    AutomationCurve* findCurve(int port, int channel, int type);
    static AutomationPoint* newPoint(Tick position, int value);
    // Builds a chain of copies of the points, leaving out those that can't
    // be allocated, into a curve that nobody walks yet.
    static void copyPoints(const AutomationCurve& from, AutomationCurve& into);
    void retire(AutomationPoint& point);
    void retireChain(AutomationPoint* first);
    static void freeChain(AutomationPoint* first);

    using ChannelCurves = std::array<AutomationCurve, kAutomationTypes>;
    using PortCurves = std::array<ChannelCurves, kAutomationChannels>;
    std::array<PortCurves, kOutputPorts> curves_;
    AutomationCurve clipboard_;  // never seen by the player
    AutomationPoint* retired_ = nullptr;
    std::size_t retiredCount_ = 0;
};

}  // namespace trelvo
