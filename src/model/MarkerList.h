#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "model/Marker.h"
#include "model/SongUnits.h"

namespace trelvo {

// The tempo markers from the one in force at tick 0 on, in list order, for the
// time conversions. Converting walks this chain from its first marker and stops
// before the first later marker whose position (or time) is not below a bound.
// That marker is also the first whose running maximum of positions (times)
// reaches the bound, and the running maxima only grow, so a binary search over
// them stops exactly where the walk does, whether the list is in order or not.
//
// Built from the positions and times the markers hold at the time; valid only
// while the list's revision is the one it was built at.
class TempoIndex {
public:
    TempoIndex() = default;
    TempoIndex(const TempoIndex&) = delete;
    TempoIndex& operator=(const TempoIndex&) = delete;

    // Indexes the chain of tempo markers that starts at `first` (none: an
    // empty chain) and holds `count` markers. False when the storage can't be
    // had; the index is then left invalid and the conversions walk.
    bool rebuild(Marker* first, std::size_t count, std::uint64_t revision);
    void invalidate() { valid_ = false; }

    bool validAt(std::uint64_t revision) const { return valid_ && revision_ == revision; }
    std::size_t size() const { return size_; }
    // The first marker of the chain, none for an empty one.
    Marker* first() const { return size_ > 0 ? entries_[0].marker : nullptr; }

    // The marker where the walk from the first one stops: it steps on while
    // the next marker's position (time) is strictly less than the bound.
    // None for an empty chain.
    Marker* lastBeforePosition(std::uint32_t position) const;
    Marker* lastBeforeTime(SongTime time) const;

private:
    struct Entry {
        Marker* marker;
        std::uint32_t maxPosition;  // of the markers after the first, up to this one
        SongTime maxTime;
    };

    std::unique_ptr<Entry[]> entries_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::uint64_t revision_ = 0;
    bool valid_ = false;
};

// The song's markers of all three types in one list, ascending by position;
// equal positions keep their insertion order. Owns its markers.
//
// The revision counts the changes of the list's order and of its markers'
// positions, so that what is derived from them (the tempo index) knows when it
// is out of date. Changes made here count themselves; whoever changes a
// marker's position in place calls touch().
class MarkerList {
public:
    MarkerList() = default;
    ~MarkerList();
    MarkerList(const MarkerList&) = delete;
    MarkerList& operator=(const MarkerList&) = delete;

    Marker* head() const { return head_; }
    std::size_t size() const { return size_; }

    // Links a marker (allocated by the caller through the allocation hook)
    // after `after`, or as the head when `after` is none.
    void linkAfter(Marker* after, Marker* marker);
    // Unlinks a marker and returns it to the caller.
    Marker* unlink(Marker* marker);
    // Releases every marker.
    void clear();

    // b, which directly follows a, takes a's place, and a follows b.
    void swapAdjacent(Marker* a, Marker* b);
    // Ascending by position, stable: the order that swapping neighbours whose
    // second has the strictly smaller position gives. Linear when the list is
    // in order already.
    void sortByPosition();

    std::uint64_t revision() const { return revision_; }
    void touch() { ++revision_; }

    TempoIndex& tempoIndex() { return tempoIndex_; }
    const TempoIndex& tempoIndex() const { return tempoIndex_; }

private:
    Marker* head_ = nullptr;
    std::size_t size_ = 0;
    std::uint64_t revision_ = 0;
    TempoIndex tempoIndex_;
};

}  // namespace trelvo
