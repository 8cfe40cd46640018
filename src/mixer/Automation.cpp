/*
 * Holds one chain of automation points per port, channel and type, and edits it so that a player
 * may be reading meanwhile. Points taken out of a curve by an edit go onto a retired list instead
 * of being deleted, and releaseRetiredPoints deletes them later, once no player can stand on one.
 * Replacement curves are built aside and then swapped in whole. The clipboard is a separate chain
 * that is freed at once. Curve indexes out of range make an edit do nothing.
 */
#include "mixer/Automation.h"

#include <algorithm>

#include "platform/memory/Allocation.h"

namespace trelvo {

namespace {

bool validCurve(int port, int channel, int type) {
    return port >= 0 && port < kOutputPorts && channel >= 0 && channel < kAutomationChannels &&
           type >= 0 && type < kAutomationTypes;
}

}  // namespace

// Null when memory runs out. The caller owns the point until it links it; relaxed order is enough
// here because no other thread can reach it before that.
AutomationPoint* Automation::newPoint(Tick position, int value) {
    AutomationPoint* point = tryCreate<AutomationPoint>().release();
    if (point == nullptr) return nullptr;
    point->position_.store(position, std::memory_order_relaxed);
    point->setValue(value);
    return point;
}

Automation::~Automation() {
    clearAutomation();
    freeAutomationClipboard();
}

const AutomationCurve* Automation::curve(int port, int channel, int type) const {
    if (!validCurve(port, channel, type)) return nullptr;
    return &curves_[static_cast<std::size_t>(port)][static_cast<std::size_t>(channel)]
                   [static_cast<std::size_t>(type)];
}

AutomationCurve* Automation::findCurve(int port, int channel, int type) {
    return const_cast<AutomationCurve*>(std::as_const(*this).curve(port, channel, type));
}

// Deletes the points directly instead of retiring them, so no player may be walking a curve during
// this call.
void Automation::clearAutomation() {
    for (PortCurves& port : curves_)
        for (ChannelCurves& channel : port)
            for (AutomationCurve& c : channel)
                freeChain(c.detachAll());
    releaseRetiredPoints();
}

// Null means either an index out of range or no memory; otherwise the curve owns the returned
// point.
AutomationPoint* Automation::addAutomationPoint(int port, int channel, int type, Tick position,
                                                int value) {
    AutomationCurve* c = findCurve(port, channel, type);
    if (c == nullptr) return nullptr;
    AutomationPoint* point = newPoint(position, value);
    if (point != nullptr) c->link(*point);
    return point;
}

void Automation::removeAutomationPoint(int port, int channel, int type, AutomationPoint* point) {
    AutomationCurve* c = findCurve(port, channel, type);
    // A point that is not in this curve is left alone, so it can't be unlinked from the wrong
    // chain or retired twice.
    if (c == nullptr || point == nullptr || !c->contains(point)) return;
    c->unlink(*point);
    retire(*point);
}

void Automation::moveAutomationPoint(int port, int channel, int type, AutomationPoint* point,
                                     Tick position) {
    AutomationCurve* c = findCurve(port, channel, type);
    if (c == nullptr || point == nullptr || !c->contains(point)) return;
    const AutomationPoint* before = point->previous();
    const AutomationPoint* after = point->next();
    // Equal positions count as in order: between neighbours at 100 and 300, a move to 300 only
    // stores the position, while 301 relinks the point.
    const bool staysInOrder = (before == nullptr || before->position() <= position) &&
                              (after == nullptr || position <= after->position());
    if (staysInOrder) {
        point->position_.store(position, std::memory_order_relaxed);
        return;
    }
    // A player standing on the point meanwhile follows either its old or its
    // new next link; both lead into the curve.
    c->unlink(*point);
    point->position_.store(position, std::memory_order_relaxed);
    c->link(*point);
}

void Automation::freeCurve(int port, int channel, int type) {
    if (AutomationCurve* c = findCurve(port, channel, type)) retireChain(c->detachAll());
}

// The first point within the beat that holds the position, or null. The early break relies on the
// curve being sorted by position.
AutomationPoint* Automation::pointAtBeat(int port, int channel, int type, Tick position) const {
    const AutomationCurve* c = curve(port, channel, type);
    if (c == nullptr) return nullptr;
    const Tick beat = beatFloor(position);
    for (AutomationPoint* p = c->first(); p != nullptr; p = p->next()) {
        const Tick pointBeat = beatFloor(p->position());
        if (pointBeat == beat) return p;
        if (pointBeat > beat) break;
    }
    return nullptr;
}

// Both ends are included: from 100 to 200, points at 100 and 200 go while 50 and 201 stay. With
// `from` beyond `to` nothing is removed.
void Automation::removePointsInRange(int port, int channel, int type, Tick from, Tick to) {
    AutomationCurve* c = findCurve(port, channel, type);
    if (c == nullptr) return;
    AutomationPoint* p = c->first();
    while (p != nullptr && p->position() < from)
        p = p->next();
    while (p != nullptr && p->position() <= to) {
        // Read before the unlink, so the walk doesn't depend on the links of a removed point.
        AutomationPoint* following = p->next();
        c->unlink(*p);
        retire(*p);
        p = following;
    }
}

void Automation::copyCurve(int port, int channel, int type) {
    const AutomationCurve* c = curve(port, channel, type);
    if (c == nullptr) return;
    // The old contents go first, even when the curve is empty; a later paste then does nothing.
    freeAutomationClipboard();
    copyPoints(*c, clipboard_);
}

void Automation::pasteCurve(int port, int channel, int type) {
    AutomationCurve* c = findCurve(port, channel, type);
    if (c == nullptr || clipboard_.empty()) return;
    // The paste works on a copy, so the clipboard keeps its points and can be pasted again.
    AutomationCurve copy;
    copyPoints(clipboard_, copy);
    retireChain(c->takeOver(copy));
}

void Automation::replaceCurve(int port, int channel, int type,
                              std::span<const PointValue> points) {
    AutomationCurve* c = findCurve(port, channel, type);
    if (c == nullptr) return;
    AutomationCurve replacement;
    for (const PointValue& point : points)
        if (AutomationPoint* p = newPoint(point.position, point.value)) replacement.link(*p);
    // Without any new point the curve is emptied, its old points being retired as in the other
    // branch.
    if (replacement.empty()) {
        retireChain(c->detachAll());
    } else {
        retireChain(c->takeOver(replacement));
    }
}

void Automation::freeAutomationClipboard() {
    freeChain(clipboard_.detachAll());
}

// Only while no player can still hold a retired point, as after stopPlayback's successful wait.
void Automation::releaseRetiredPoints() {
    while (retired_ != nullptr) {
        AutomationPoint* next = retired_->retiredNext_;
        delete retired_;
        retired_ = next;
    }
    retiredCount_ = 0;
}

void Automation::copyPoints(const AutomationCurve& from, AutomationCurve& into) {
    for (const AutomationPoint* p = from.first(); p != nullptr; p = p->next())
        if (AutomationPoint* copy = newPoint(p->position(), p->value())) into.link(*copy);
}

// Chains through retiredNext_ and leaves the point's own next link untouched, so a player standing
// on it can still walk on.
void Automation::retire(AutomationPoint& point) {
    point.retiredNext_ = retired_;
    retired_ = &point;
    ++retiredCount_;
}

void Automation::retireChain(AutomationPoint* first) {
    while (first != nullptr) {
        AutomationPoint* next = first->next();
        retire(*first);
        first = next;
    }
}

// For chains that no other thread can reach; points a player might hold go through retireChain
// instead.
void Automation::freeChain(AutomationPoint* first) {
    while (first != nullptr) {
        AutomationPoint* next = first->next();
        delete first;
        first = next;
    }
}

}  // namespace trelvo
