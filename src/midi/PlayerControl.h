#pragma once

#include "model/SongUnits.h"
#include "platform/clock/Clock.h"

namespace trelvo {

// How the transport commands reach the player thread.
class PlayerControl {
public:
    virtual ~PlayerControl() = default;
    // The wake-up signal: the play state changed.
    virtual void wakePlayer() = 0;
    // After the play state went to 0: true once the player has left its loop
    // and walks no list any more; false after the timeout.
    virtual bool waitUntilIdle(ClockDuration timeout) = 0;

protected:
    PlayerControl() = default;
    PlayerControl(const PlayerControl&) = default;
    PlayerControl& operator=(const PlayerControl&) = default;
};

// What the transport tells the external sync service; the sync issue's
// JACK transport fills it in. The defaults announce nothing.
class SyncAnnouncer {
public:
    virtual ~SyncAnnouncer() = default;
    virtual void announceStart() {}
    virtual void announceStop() {}
    virtual void announcePosition(Tick /*position*/) {}

protected:
    SyncAnnouncer() = default;
    SyncAnnouncer(const SyncAnnouncer&) = default;
    SyncAnnouncer& operator=(const SyncAnnouncer&) = default;
};

class NoSync final : public SyncAnnouncer {};

}  // namespace trelvo
