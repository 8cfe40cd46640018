#pragma once

#include "model/SongUnits.h"
#include "platform/clock/Clock.h"

namespace trelvo {

class PlayerClock;
class Project;
struct Track;

// What the player does with one track's events: its play cursor
// (Track::playSequence / playCursor) and its loop cursor (the row's
// loopSequence / loopCursor), which only the player touches while it runs.
// A cursor with no sequence has nothing left to play.
//
// Every message carries its due time on the player's clock. Player thread
// only; sends through the project's MIDI output and writes the note state
// table and the mixer's level and values.

// The tick at which an event at `tick` is sent: earlier by the port's
// latency, later by the track's shift.
Tick eventTime(const Track& track, Tick tick, Tick latencyTicks);

// Positions the play cursor on the first event not yet due at the song
// position and strikes again, due at `due`, the notes that began before it
// and still sound. A track with a fixed channel is given the pitch-bend
// centre first.
void chaseTrack(Project& project, const PlayerClock& clock, int track, ClockTime due);

// The loop cursor: the first event sent at or after the loop start.
void prepareLoopCursor(Project& project, const PlayerClock& clock, int track, Tick loopStart);

// Sends every event that has become due and lowers `nextEventTime` to the
// tick of the first one that has not. The bank and program go out first on
// reaching a sequence whose port and channel last got others.
void playTrackEvents(Project& project, const PlayerClock& clock, int track, Tick& nextEventTime);
// The same for the events sent before `end` only: at the loop jump, what a
// late pass finds due before the loop end still goes out ahead of the jump.
void playTrackEventsBefore(Project& project, const PlayerClock& clock, int track, Tick end);

// A note-off for every key the track's notes left sounding on its port: its
// channel, or every channel for a track without a fixed one.
void silenceTrack(Project& project, int track, ClockTime due);

// After sequences were given new lists (putEventList): a cursor whose
// sequence has a new list moves onto it, the play cursor to the first event
// due after `sent` (the last tick whose events went out), the loop cursor as
// prepareLoopCursor places it. Notes the old list left sounding and the new
// one does not are ended, due at `due`.
void followEditedLists(Project& project, const PlayerClock& clock, int track, Tick sent,
                       Tick loopStart, ClockTime due);

// The loop cursor becomes the play cursor.
void restoreLoopCursor(Project& project, int track);

// Whether the track has events left to send.
bool trackHasEventsLeft(const Project& project, int track);

}  // namespace trelvo
