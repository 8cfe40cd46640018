#pragma once

#include <cstdint>

#include "model/SongUnits.h"

namespace trelvo {

class Project;

// Appends an event at an absolute position to the end of a track's pending
// sequence, creating the sequence when the track has none, through the
// track's append cursor. Recording, SMF import and the conversion of
// automation use it; the caller inserts the pending sequence when done.
// Returns false, with a message, when memory is short.
bool appendEvent(Project& project, int track, Tick position, std::uint8_t status,
                 std::uint8_t data1, std::uint8_t data2);

}  // namespace trelvo
