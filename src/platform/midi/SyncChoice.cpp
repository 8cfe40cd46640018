/*
 * Picks the sync service by the router's backend name: any name but "jack" gets StandaloneSync,
 * with `opening` left at its default, Opened.
 */
#include "platform/midi/SyncChoice.h"

#include "platform/jack/JackTransportSync.h"
#include "platform/sync/StandaloneSync.h"

namespace trelvo {

SyncChoice openSyncService(const MidiRouter& router) {
    SyncChoice choice;
    if (router.backendName() == "jack") {
        auto transport = std::make_unique<JackTransportSync>();
        // A failed open is only recorded: the service is handed over all the same, so `service` is
        // set on both paths.
        choice.opening = transport->open();
        choice.service = std::move(transport);
    } else {
        choice.service = std::make_unique<StandaloneSync>();
    }
    return choice;
}

}  // namespace trelvo
