#pragma once

#include <memory>

#include "platform/midi/MidiRouter.h"
#include "platform/sync/SyncService.h"

namespace trelvo {

struct SyncChoice {
    std::unique_ptr<SyncService> service;  // never null
    SyncServiceOpening opening = SyncServiceOpening::Opened;
};

// The sync service that goes with the routing service in use: JACK transport
// when MIDI runs on JACK (joining the server the router joined, never
// starting one), StandaloneSync with the in-process router, whatever other
// JACK server runs on the machine.
SyncChoice openSyncService(const MidiRouter& router);

}  // namespace trelvo
