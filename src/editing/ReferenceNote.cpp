/*
 * Remembers one event of a sequence as a copy of its values plus its index in the list; no pointer
 * into the list is kept. value() answers only while the event at that index still has the held
 * values. After an edit the two are brought together again: expect() or changedInPlace() for
 * changed values, reordered() for a changed place.
 */
#include "editing/ReferenceNote.h"

#include "model/EventList.h"
#include "model/Sequence.h"

namespace trelvo {

namespace {

// The mark is left out, so marking or unmarking the event doesn't lose the reference.
bool sameValues(const Event& a, const Event& b) {
    return a.position == b.position && a.status == b.status && a.data1 == b.data1 &&
           a.data2 == b.data2;
}

// The event at an index of the list, or none past its end.
const Event* eventAt(const Sequence& sequence, std::size_t index) {
    std::size_t i = 0;
    for (EventWalker walk(sequence.events); !walk.done(); walk.advance(), ++i) {
        if (i == index) return &walk.event();
    }
    return nullptr;
}

std::size_t distance(std::size_t a, std::size_t b) {
    return a > b ? a - b : b - a;
}

}  // namespace

void ReferenceNote::set(const Sequence& sequence, const Event& event) {
    held_.reset();
    std::size_t i = 0;
    for (EventWalker walk(sequence.events); !walk.done(); walk.advance(), ++i) {
        // Compared by address, since several events of the list can hold equal values.
        if (&walk.event() == &event) {
            held_ = Held{event, i};
            return;
        }
    }
}

std::optional<Event> ReferenceNote::value(const Sequence& sequence) const {
    if (!held_) return std::nullopt;
    const Event* event = eventAt(sequence, held_->index);
    if (event == nullptr || !sameValues(*event, held_->event)) return std::nullopt;
    return *event;
}

void ReferenceNote::expect(const Event& values) {
    if (held_) held_->event = values;
}

void ReferenceNote::changedInPlace(const Sequence& sequence) {
    if (!held_) return;
    const Event* event = eventAt(sequence, held_->index);
    if (event == nullptr) {
        held_.reset();
        return;
    }
    // The index is trusted here: whatever event now lies there becomes the reference.
    held_->event = *event;
}

void ReferenceNote::reordered(const Sequence& sequence) {
    if (!held_) return;
    const bool wasMarked = held_->event.marked != 0;
    std::optional<std::size_t> best;
    bool bestMarkMatches = false;
    std::size_t i = 0;
    for (EventWalker walk(sequence.events); !walk.done(); walk.advance(), ++i) {
        const Event& event = walk.event();
        if (!sameValues(event, held_->event)) continue;
        const bool markMatches = (event.marked != 0) == wasMarked;
        // A matching mark outranks distance; with marks equal the nearer index wins, and a tie
        // keeps the earlier one. Held at 5 with equal candidates at 3 and 6, 6 is taken.
        const bool better = !best || (markMatches && !bestMarkMatches) ||
                            (markMatches == bestMarkMatches &&
                             distance(i, held_->index) < distance(*best, held_->index));
        if (better) {
            best = i;
            bestMarkMatches = markMatches;
        }
    }
    if (!best) {
        held_.reset();
        return;
    }
    held_->index = *best;
    held_->event.marked = eventAt(sequence, *best)->marked;
}

}  // namespace trelvo
