#pragma once

#include <optional>

#include "platform/sync/SyncService.h"
#include "platform/thread/WakeSignal.h"

namespace trelvo {

// The sync service when MIDI stays inside the program (the in-process
// router): no other program can be reached, so there is nobody to start,
// stop or locate together with. It connects, announces to nobody and never
// delivers a request, so playing with sync on is playing alone.
class StandaloneSync final : public SyncService {
public:
    bool connect() override { return true; }
    void disconnect() override {}
    void locate(double) override {}
    void start() override {}
    void stop() override {}
    std::optional<SyncRequest> takeRequest() override { return std::nullopt; }
    WakeSignal& requestSignal() override { return signal_; }

private:
    WakeSignal signal_;  // never raised
};

}  // namespace trelvo
