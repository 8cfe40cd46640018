/*
 * Swaps the event list of a sequence's source, then updates its aliases, and leaves freeing the
 * replaced list to a separate call.
 */
#include "model/EventListExchange.h"

#include "model/SequenceLifecycle.h"
#include "model/Song.h"

namespace trelvo {

EventBlock* putEventList(Song& song, Sequence& sequence, EventBlock* list) {
    Sequence& original = sequence.source();
    EventBlock* replaced = original.events;
    original.events = list;
    updateAliases(song, original, 0);
    return replaced;
}

void releaseEventList(Song& song, EventBlock* list) {
    song.listRelease.release(list);
}

}  // namespace trelvo
