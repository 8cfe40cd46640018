#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "model/SongUnits.h"

namespace trelvo {

class Automation;
class AutomationCurve;

inline constexpr int kAutomationValueMax = 127;

// One point of a curve: a value at an absolute position.
//
// Threads: the application thread links, moves and changes points; the
// player thread walks forward along next() and reads position() and value()
// at the same time. A point is fully written before a release store links it
// in, so a player that reaches it through next() (acquire) sees it complete.
// A point taken out of a curve is not freed at once but retired (see
// Automation): it keeps its next link, so a player standing on it walks on
// into the curve.
class AutomationPoint {
public:
    AutomationPoint() noexcept = default;
    AutomationPoint(const AutomationPoint&) = delete;
    AutomationPoint& operator=(const AutomationPoint&) = delete;

    // Any thread.
    AutomationPoint* next() const { return next_.load(std::memory_order_acquire); }
    Tick position() const { return position_.load(std::memory_order_relaxed); }
    int value() const { return value_.load(std::memory_order_relaxed); }

    // Application thread.
    AutomationPoint* previous() const { return previous_; }
    // Kept to 0..127. The position changes only through the curve, which
    // keeps the order (Automation::moveAutomationPoint).
    void setValue(int value);

private:
    friend class AutomationCurve;
    friend class Automation;

    AutomationPoint* previous_ = nullptr;
    std::atomic<AutomationPoint*> next_{nullptr};
    std::atomic<Tick> position_{0};
    std::atomic<std::int8_t> value_{0};
    AutomationPoint* retiredNext_ = nullptr;  // the retired list's link; application thread
};

// The points of one port, channel and curve type in ascending position;
// points at one position keep the order they came in (two of them make a
// step). The curve links and unlinks; Automation allocates and releases.
//
// Threads: first() and the points' next() on any thread, everything else on
// the application thread.
class AutomationCurve {
public:
    AutomationCurve() = default;
    AutomationCurve(const AutomationCurve&) = delete;
    AutomationCurve& operator=(const AutomationCurve&) = delete;

    AutomationPoint* first() const { return first_.load(std::memory_order_acquire); }
    AutomationPoint* last() const { return last_; }
    bool empty() const { return first() == nullptr; }
    std::size_t size() const { return size_; }
    bool contains(const AutomationPoint* point) const;

private:
    friend class Automation;

    // Links a point that is in no curve at its place by position, after the
    // points with the same position.
    void link(AutomationPoint& point);
    // Takes a point of this curve out; its own next link stays as it was.
    void unlink(AutomationPoint& point);
    // Takes every point out at once and returns the former first one; the
    // points stay chained through next.
    AutomationPoint* detachAll();
    // Takes every point of `other`, which becomes empty, in place of its own
    // in one release store, so a player sees the old chain or the new one,
    // never an empty curve between them. Returns the former first point.
    AutomationPoint* takeOver(AutomationCurve& other);

    std::atomic<AutomationPoint*> first_{nullptr};
    AutomationPoint* last_ = nullptr;
    std::size_t size_ = 0;
};

// The value of the straight line from (fromPosition, fromValue) to
// (toPosition, toValue) at a position, truncated toward zero; before the
// line's start it is the start value, from its end on the end value, and
// equal values give that value without interpolating. Any thread.
int interpolateAutomation(Tick fromPosition, int fromValue, Tick toPosition, int toValue, Tick at);

}  // namespace trelvo
