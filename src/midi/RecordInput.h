#pragma once

#include <cstdint>

#include "model/SongUnits.h"

namespace trelvo {

class MidiNode;
class PlayerClock;
class Project;

inline constexpr int kNoRecordFailure = 0;

// The recording half of the record loop: takes what arrived on the inputs,
// stores each channel message in the record track's pending sequence at the
// song position of its arrival and echoes it to the track's port.
//
// The record track is fixed when the take starts. Changing the active track
// during a take does not move it: the take stays in one pending sequence,
// and the track the user switched to is neither recorded into nor muted.
// (Following the active track would leave the former record track's play
// cursor on the pending sequence it had appended to.)
//
// Player thread only, while the play state is 2; it writes the record
// track's pending sequence and append cursor, which the player does not walk
// while recording, and the note state of what it echoes.
class RecordInput {
public:
    // `track` must be one of the project's tracks. A pending sequence left
    // from before (a stop that timed out) is appended to at its end.
    RecordInput(Project& project, MidiNode& node, int track);
    RecordInput(const RecordInput&) = delete;
    RecordInput& operator=(const RecordInput&) = delete;

    int track() const { return track_; }

    // Takes every message waiting, each at the position of its arrival on
    // the clock's tempo map plus the port's latency; true when one was
    // stored. Returns at once, taking nothing, while the thru task still
    // holds the queue: the messages keep their positions until the next pass.
    bool recordInput(const PlayerClock& clock);

    // The catalog number of the first memory shortage since the last call
    // (59: no pending sequence, 173: no event block), else kNoRecordFailure.
    // The event is lost; recording goes on. The application shows it.
    int takeFailure();

private:
    // appendEvent's storage without its messages, which must not come from
    // the player thread; the catalog number on failure.
    void echo(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);

    Project& project_;
    MidiNode& node_;
    int track_;
    int failure_ = kNoRecordFailure;
};

}  // namespace trelvo
