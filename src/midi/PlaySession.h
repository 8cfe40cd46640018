#pragma once

#include <cstdint>
#include <memory>

#include "platform/clock/Clock.h"

namespace trelvo {

class AutomationPlayback;
class Project;
class RecordInput;

// What the player keeps from one playing to the next: the metronome's
// remembered step (0 when the program starts, never reset by a start).
struct PlayerMemory {
    std::int32_t lastClickStep = 0;
};

// What one pass of the play loop found.
struct PassReport {
    ClockDuration wait{};         // how long to sleep before the next pass
    bool reportPosition = false;  // the song position entered a new 32-tick step
    bool timeError = false;       // the clock read earlier than the segment start
    bool finished = false;        // nothing more to send: every track ran out, loop off
    bool markersChanged = false;  // a marker in force at the song position changed
    int recordFailure = 0;        // catalog number of a memory shortage while recording, or 0
};

// How a session plays: the record loop leaves its record track to the
// recording and clicks by its own switch.
//
// With an input, every pass ends by taking what arrived into the record
// track, the wait never exceeds one tick (the echo of what is played waits
// for the next pass), and the loop jumps only until the first message of the
// take is stored.
struct SessionOptions {
    int skippedTrack = -1;   // a track whose events are neither chased nor played
    bool recording = false;  // click while recording instead of while playing
    RecordInput* input = nullptr;
};

// One run of the play loop, from the start of playing to its stop, driven
// by whoever owns the thread: begin, then pass and sleep for the report's
// wait while the play state stays above 0, then end. Tests drive it on a
// fake clock, pass by pass.
//
// Player thread only; reads the song and writes the song position, the
// cursors, the note state table and the mixer's levels and values.
class PlaySession {
public:
    PlaySession(Project& project, PlayerMemory& memory, AutomationPlayback& automation,
                SessionOptions options = {});
    ~PlaySession();
    PlaySession(const PlaySession&) = delete;
    PlaySession& operator=(const PlaySession&) = delete;

    // Chase every track to the song position, prepare the loop cursors and
    // the automation, take the loop-start snapshot and start the clock. A
    // negative loop start becomes the loop 0..1024.
    void begin(ClockTime now);
    // One pass: clock, loop jump, metronome, automation, due events; stores
    // the song position.
    PassReport pass(ClockTime now);
    // Silence every track, the skipped one included, due at `now`, the stop.
    void end(ClockTime now);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace trelvo
