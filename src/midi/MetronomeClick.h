#pragma once

#include "model/SongUnits.h"

namespace trelvo {

class PlayerClock;
class Project;
struct PlayerMemory;

// The click on every grid step the song position (later by the click port's
// latency) enters, a main beat on the first beat of a bar, due at the step's
// exact time. The remembered step is kept from one playing to the next, so a
// start on the step last clicked gives no click until the next one.
//
// Returns the song position of the next click, which bounds the player's
// sleep like the next event does; the largest tick when the port is closed.
// Player thread.
Tick metronomeTick(Project& project, const PlayerClock& clock, PlayerMemory& memory);

// One main or side click at once: the settings window's test.
void metronomeTest(Project& project, bool mainBeat);

}  // namespace trelvo
