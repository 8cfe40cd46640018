/*
 * Keeps markers in a doubly linked list, sorts that list by position, and holds an index that
 * answers by binary search where a walk along the tempo markers would stop. Each change of links
 * or order raises the revision through touch(), and an index built at an earlier revision no
 * longer passes validAt. The sort works on the next links alone and restores the head and the
 * previous links at the end.
 */
#include "model/MarkerList.h"

#include <algorithm>
#include <new>

#include "platform/memory/Allocation.h"

namespace trelvo {

namespace {

// The last marker of the ascending run that starts at m.
Marker* endOfRun(Marker* m) {
    while (m->next != nullptr && m->next->position >= m->position)
        m = m->next;
    return m;
}

// Merges two ascending chains (linked through next only); on equal positions
// the marker of `a`, which came first, goes first. Returns the head and sets
// `last` to the final marker.
Marker* mergeRuns(Marker* a, Marker* b, Marker*& last) {
    Marker* head = nullptr;
    Marker** out = &head;
    Marker* tail = nullptr;
    while (a != nullptr && b != nullptr) {
        // A reference to the chain variable itself, so advancing it below moves a or b, whichever
        // gave the marker.
        Marker*& taken = (b->position < a->position) ? b : a;
        tail = taken;
        *out = taken;
        out = &taken->next;
        taken = taken->next;
    }
    *out = (a != nullptr) ? a : b;
    // The leftover chain is already linked; it is walked only to find its final marker, which the
    // caller needs to attach the next merged pair.
    for (Marker* m = *out; m != nullptr; m = m->next)
        tail = m;
    last = tail;
    return head;
}

}  // namespace

bool TempoIndex::rebuild(Marker* first, std::size_t count, std::uint64_t revision) {
    valid_ = false;
    if (count > capacity_) {
        // Growth at least doubles the storage, so a slowly growing list seldom reallocates: with
        // room for 8, a count of 9 gives room for 16.
        const std::size_t capacity = std::max<std::size_t>(count, 2 * capacity_);
        if (!allocationPermitted(capacity * sizeof(Entry))) return false;
        std::unique_ptr<Entry[]> entries(new (std::nothrow) Entry[capacity]);
        if (!entries) return false;
        entries_ = std::move(entries);
        capacity_ = capacity;
    }
    size_ = 0;
    std::uint32_t maxPosition = 0;
    SongTime maxTime = 0;
    for (Marker* m = first; m != nullptr && size_ < count; m = m->next) {
        if (m->type != MarkerType::Tempo) continue;
        // The first marker stays out of the maxima, because the walk starts on it whatever its
        // position. Tempo markers at 0, 960, 480 and 1920 get the maxima 0, 960, 960 and 1920.
        if (size_ > 0) {
            maxPosition = std::max(maxPosition, m->position);
            maxTime = std::max(maxTime, m->time);
        }
        entries_[size_++] = Entry{m, maxPosition, maxTime};
    }
    revision_ = revision;
    valid_ = true;
    return true;
}

Marker* TempoIndex::lastBeforePosition(std::uint32_t position) const {
    if (size_ == 0) return nullptr;
    const Entry* begin = entries_.get() + 1;
    const Entry* end = entries_.get() + size_;
    // The search starts at the second entry, so stop - 1 is at least the first. With the maxima 0,
    // 960, 960, 1920 and a bound of 1000 it stops at 1920 and returns the third marker, the one at
    // 480.
    const Entry* stop = std::partition_point(
        begin, end, [position](const Entry& e) { return e.maxPosition < position; });
    return (stop - 1)->marker;
}

Marker* TempoIndex::lastBeforeTime(SongTime time) const {
    if (size_ == 0) return nullptr;
    const Entry* begin = entries_.get() + 1;
    const Entry* end = entries_.get() + size_;
    const Entry* stop =
        std::partition_point(begin, end, [time](const Entry& e) { return e.maxTime < time; });
    return (stop - 1)->marker;
}

MarkerList::~MarkerList() {
    clear();
}

void MarkerList::linkAfter(Marker* after, Marker* marker) {
    marker->previous = after;
    if (after == nullptr) {
        marker->next = head_;
        head_ = marker;
    } else {
        marker->next = after->next;
        after->next = marker;
    }
    if (marker->next != nullptr) marker->next->previous = marker;
    ++size_;
    touch();
}

Marker* MarkerList::unlink(Marker* marker) {
    if (marker->previous != nullptr) {
        marker->previous->next = marker->next;
    } else {
        head_ = marker->next;
    }
    if (marker->next != nullptr) marker->next->previous = marker->previous;
    marker->previous = marker->next = nullptr;
    --size_;
    touch();
    return marker;
}

void MarkerList::clear() {
    while (head_ != nullptr) {
        Marker* next = head_->next;
        delete head_;
        head_ = next;
    }
    size_ = 0;
    touch();
}

// The two must be direct neighbours in this order; the outer links are read first, since the steps
// below overwrite them.
void MarkerList::swapAdjacent(Marker* a, Marker* b) {
    Marker* before = a->previous;
    Marker* after = b->next;
    b->previous = before;
    if (before != nullptr) {
        before->next = b;
    } else {
        head_ = b;
    }
    b->next = a;
    a->previous = b;
    a->next = after;
    if (after != nullptr) after->previous = a;
    touch();
}

// A natural merge sort: each pass merges neighbouring ascending runs in
// pairs, so a list in order takes one look and n runs take log n passes.
// Merging keeps equal positions in list order, which is the one order that
// adjacent swaps of strict inversions can reach.
void MarkerList::sortByPosition() {
    // An empty list or a single run returns without touch(), so an index built for it stays valid.
    if (head_ == nullptr || endOfRun(head_)->next == nullptr) return;
    Marker* list = head_;
    while (endOfRun(list)->next != nullptr) {
        Marker* merged = nullptr;
        Marker** out = &merged;
        Marker* rest = list;
        while (rest != nullptr) {
            Marker* a = rest;
            Marker* aLast = endOfRun(a);
            rest = aLast->next;
            // Each run is cut off from the rest, because mergeRuns reads its chains up to a null
            // link.
            aLast->next = nullptr;
            Marker* b = nullptr;
            if (rest != nullptr) {
                b = rest;
                Marker* bLast = endOfRun(b);
                rest = bLast->next;
                bLast->next = nullptr;
            }
            Marker* last = nullptr;
            *out = mergeRuns(a, b, last);
            // The next merged pair is attached behind this one. Five runs become at most three,
            // then two, then one; a last run without a partner merges with an empty chain and
            // passes through unchanged.
            out = &last->next;
        }
        list = merged;
    }
    head_ = list;
    // The merges left the previous links stale, so they are all rebuilt from the final order.
    Marker* previous = nullptr;
    for (Marker* m = head_; m != nullptr; m = m->next) {
        m->previous = previous;
        previous = m;
    }
    touch();
}

}  // namespace trelvo
