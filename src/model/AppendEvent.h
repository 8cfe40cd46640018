#pragma once

#include <cstdint>

#include "model/SongUnits.h"

namespace trelvo {

class Song;

// Appends an event at an absolute position to the end of a track's pending
// sequence, creating the sequence when the track has none, through the
// track's append cursor. Recording, SMF import and the conversion of
// automation use it; the caller inserts the pending sequence when done.
// Returns false, with a message, when memory is short.
bool appendEvent(Song& project, int track, Tick position, std::uint8_t status, std::uint8_t data1,
                 std::uint8_t data2);

// What became of an event given to storeEvent.
enum class StoreResult : std::uint8_t {
    Stored,
    NotChannelMessage,  // nothing to store, nothing to report
    NoSequenceMemory,   // "Not enough memory for sequence/event block\n<Midi>" (catalog 59)
    NoBlockMemory,      // "Not enough memory for event block\n<Sequenzen>" (catalog 173)
};

// appendEvent without the message: for the player thread, which must not
// open a requester; it hands the result to the application thread.
StoreResult storeEvent(Song& project, int track, Tick position, std::uint8_t status,
                       std::uint8_t data1, std::uint8_t data2);

// The catalog number of a result's message, 0 for none.
int storeResultText(StoreResult result);

}  // namespace trelvo
