#pragma once

#include "model/SongUnits.h"
#include "platform/clock/Clock.h"

namespace trelvo {

class PlayerControl;
class Project;
class SyncAnnouncer;
struct Marker;

// What the transport commands reach besides the song: the player thread and
// the external sync service.
struct TransportLinks {
    PlayerControl& player;
    SyncAnnouncer& sync;
};

// How long stopPlayback waits for the player to leave its loop. The player
// looks at the play state at least every 20 ms, so only a stuck thread takes
// this long.
inline constexpr ClockDuration kStopTimeout = std::chrono::seconds(2);

// The text-marker chooser lists this many text markers, in list order.
inline constexpr int kChooserTextMarkers = 20;

// The transport commands behind the play, record, stop and locate controls
// and keys. Application thread.

// Only while stopped: the structure commands are disabled, the sync service
// is told unless it started us, the play state becomes 1 and the player wakes.
void startPlayback(Project& project, const TransportLinks& links, bool bySync);
// The same with the play state 2.
void startRecording(Project& project, const TransportLinks& links);

// Only while playing or recording: the play state becomes 0 and the player is
// waited for until it has left its loop (at most kStopTimeout); then a
// recording's pending sequences go into their tracks, the last one inserted
// becoming the active sequence, and the automation points retired meanwhile
// are released. Should the player not stop in time, the lists are left as
// they are (pending sequences stay pending, retired points retired) rather
// than changed under a running player.
void stopPlayback(Project& project, const TransportLinks& links);

// Running: stopPlayback. Stopped: the song position goes back to the loop
// start when that lies before it (and is not negative), else to 0.
void stopOrRewind(Project& project, const TransportLinks& links);

// A negative position counts as 0. Stopped, the song position goes there;
// running, only the arrange view follows it. The view scrolls when the
// position lies outside [left tick, left tick + visible beats - 10 beats),
// putting it a third into the view.
void locate(Project& project, const TransportLinks& links, Tick position);

// The n-th entry (from 0) of the text-marker chooser: the n-th text marker of
// the list among the first kChooserTextMarkers; none beyond them.
const Marker* chooserTextMarker(const Project& project, int n);
// Locates to the chooser's entry n (number keys "1".."9" give 0..8); nothing
// without that entry.
void locateToTextMarker(Project& project, const TransportLinks& links, int n);

}  // namespace trelvo
