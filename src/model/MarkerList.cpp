#include "model/MarkerList.h"

namespace trelvo {

MarkerList::~MarkerList() { clear(); }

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
}

Marker* MarkerList::unlink(Marker* marker) {
    if (marker->previous != nullptr) {
        marker->previous->next = marker->next;
    } else {
        head_ = marker->next;
    }
    if (marker->next != nullptr) marker->next->previous = marker->previous;
    marker->previous = marker->next = nullptr;
    return marker;
}

void MarkerList::clear() {
    while (head_ != nullptr) {
        Marker* next = head_->next;
        delete head_;
        head_ = next;
    }
}

}  // namespace trelvo
