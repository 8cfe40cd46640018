#include "mixer/AutomationCurve.h"

#include <algorithm>

namespace trelvo {

void AutomationPoint::setValue(int value) {
    value_.store(static_cast<std::int8_t>(std::clamp(value, 0, kAutomationValueMax)),
                 std::memory_order_relaxed);
}

bool AutomationCurve::contains(const AutomationPoint* point) const {
    for (const AutomationPoint* p = first(); p != nullptr; p = p->next())
        if (p == point) return true;
    return false;
}

void AutomationCurve::link(AutomationPoint& point) {
    const Tick position = point.position();
    AutomationPoint* head = first();
    AutomationPoint* after = nullptr;  // none: the point goes first
    if (head != nullptr && position >= head->position()) {
        // Walking from the first point would end at the last one whenever
        // the new point lies at or after it: appending in order costs nothing.
        if (position >= last_->position()) {
            after = last_;
        } else {
            after = head;
            for (AutomationPoint* n = after->next(); n != nullptr && n->position() <= position;
                 n = n->next())
                after = n;
        }
    }
    AutomationPoint* before = after != nullptr ? after->next() : head;

    // Its own links first, then the store that publishes it to the player.
    // Its next link is a release too: a player standing on a moved point
    // reaches `before` through it alone.
    point.previous_ = after;
    point.next_.store(before, std::memory_order_release);
    if (after != nullptr)
        after->next_.store(&point, std::memory_order_release);
    else
        first_.store(&point, std::memory_order_release);
    if (before != nullptr)
        before->previous_ = &point;
    else
        last_ = &point;
    ++size_;
}

void AutomationCurve::unlink(AutomationPoint& point) {
    AutomationPoint* after = point.previous_;
    AutomationPoint* before = point.next();
    if (after != nullptr)
        after->next_.store(before, std::memory_order_release);
    else
        first_.store(before, std::memory_order_release);
    if (before != nullptr)
        before->previous_ = after;
    else
        last_ = after;
    point.previous_ = nullptr;
    --size_;
}

AutomationPoint* AutomationCurve::detachAll() {
    AutomationPoint* head = first();
    first_.store(nullptr, std::memory_order_release);
    last_ = nullptr;
    size_ = 0;
    return head;
}

AutomationPoint* AutomationCurve::takeOver(AutomationCurve& other) {
    AutomationPoint* old = first();
    first_.store(other.first(), std::memory_order_release);
    last_ = other.last_;
    size_ = other.size_;
    other.first_.store(nullptr, std::memory_order_relaxed);
    other.last_ = nullptr;
    other.size_ = 0;
    return old;
}

int interpolateAutomation(Tick fromPosition, int fromValue, Tick toPosition, int toValue, Tick at) {
    if (at <= fromPosition || fromValue == toValue) return fromValue;
    if (at >= toPosition) return toValue;
    // Positions may span the whole 32-bit range: 64-bit products and spans.
    const std::int64_t span = std::int64_t{toPosition} - fromPosition;
    const std::int64_t sum = std::int64_t{toValue} * (std::int64_t{at} - fromPosition) +
                             std::int64_t{fromValue} * (std::int64_t{toPosition} - at);
    return static_cast<int>(sum / span);
}

}  // namespace trelvo
