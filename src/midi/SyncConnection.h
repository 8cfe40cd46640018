#pragma once

#include <chrono>
#include <cstdio>

#include "midi/PlayerControl.h"
#include "platform/sync/SyncService.h"

namespace trelvo {

class Project;
class Requester;
struct TransportLinks;

// A start that the service never acknowledges (its other programs hang, or
// it lost the request) must not freeze the application: announceStart gives
// up after this long and plays anyway.
inline constexpr std::chrono::milliseconds kStartAcknowledgementWait{2000};

struct SyncConnectionOptions {
    std::chrono::milliseconds acknowledgementWait = kStartAcknowledgementWait;
    // Where the unexpected-reply line goes.
    std::FILE* debugOutput = stdout;
};

// The project's link to the external sync service: tells it when the
// transport starts, stops and locates, and carries out what the other
// programs on the service ask for. Application thread.
//
// The connection's truth is kept here and mirrored into
// project.sync.connected (which the file saves): a project reset clears the
// project's flag without reaching the service, and disconnectSync still has
// to tell the service afterwards.
class SyncConnection final : public SyncAnnouncer {
public:
    // A null service stands for a missing one: connecting always fails.
    SyncConnection(Project& project, SyncService* service,
                   const SyncConnectionOptions& options = {});

    bool connected() const { return connected_; }

    // Nothing when connected; otherwise connects, or shows "Could not connect
    // to JACK transport".
    void connectSync();
    void disconnectSync();
    // connectSync or disconnectSync: what loading a project and starting a
    // new one call.
    void setConnection(bool connect);

    // Only while connected. announceStart locates the service to the song
    // position, starts it and waits (at most the acknowledgement wait) for
    // the reply, which should be the start's acknowledgement.
    void announceStart() override;
    void announceStop() override;
    void announcePosition(Tick position) override;

    // Carries out every request waiting: locate (only while stopped: a
    // running player owns the song position), query, start, stop. Requests
    // that arrive while disconnected are dropped.
    void serveSyncPort(const TransportLinks& links);

    // The Sync button was selected (true) or released: while the player is
    // not stopped the connection stays and "Cannot change sync status while
    // playback" is shown. Returns what the button shows afterwards.
    bool syncButtonChanged(bool selected);

    // The service's request signal for the main loop; none without a service.
    WakeSignal* requestSignal() const;

private:
    void setFlag(bool connected);
    void locateTo(double seconds);

    Project& project_;
    SyncService* service_;
    SyncConnectionOptions options_;
    bool connected_ = false;
};

// At start-up: a service that would not let us in is reported ("Could not
// obtain a JACK transport client"); a missing one is not.
void reportSyncServiceOpening(Requester& requester, SyncServiceOpening opening);

}  // namespace trelvo
