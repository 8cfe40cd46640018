#pragma once

#include "model/Marker.h"

namespace trelvo {

// The song's markers of all three types in one list, ascending by position;
// equal positions keep their insertion order. Owns its markers.
class MarkerList {
public:
    MarkerList() = default;
    ~MarkerList();
    MarkerList(const MarkerList&) = delete;
    MarkerList& operator=(const MarkerList&) = delete;

    Marker* head() const { return head_; }

    // Links a marker (allocated by the caller through the allocation hook)
    // after `after`, or as the head when `after` is none.
    void linkAfter(Marker* after, Marker* marker);
    // Unlinks a marker and returns it to the caller.
    Marker* unlink(Marker* marker);
    // Releases every marker.
    void clear();

private:
    Marker* head_ = nullptr;
};

}  // namespace trelvo
