#pragma once

#include "model/Event.h"

namespace trelvo {

class Song;

// Appends whole event records at the end of an event list, adding blocks as
// they fill, and can take back everything it appended. Split and merge build
// lists with it; appendEvent has its own cursor in the track.
class EventListAppender {
public:
    // `first` must be a list with at least one block.
    EventListAppender(Song& project, EventBlock* first);

    // False, with the event block message shown, when a block was needed and
    // could not be had; the event is then not stored and the list is as it was.
    bool append(const Event& event);

    // Removes every event appended since construction: the list ends where it
    // ended before, its later blocks released.
    void rollBack();

private:
    Song& project_;
    EventSlot start_;  // the end marker when the appender began
    EventSlot end_;    // where the next event goes
};

// Makes a slot the end marker of its list: it and the rest of its block are
// cleared, so the block looks freshly allocated past the end, and the blocks
// after it are released.
void endListAt(EventSlot slot);

}  // namespace trelvo
