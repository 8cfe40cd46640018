#pragma once

#include <jack/transport.h>
#include <jack/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/jack/BoundedMpscQueue.h"
#include "platform/sync/SyncService.h"

namespace trelvo {

struct JackTransportSyncOptions {
    std::string clientName = "trelvo-sync";
    // Empty: the default server (JACK_DEFAULT_SERVER or "default").
    std::string serverName;
    std::size_t requestCapacity = 256;
};

// The sync service over JACK transport, with a client of its own (no ports).
// Start, stop and locate go to jack_transport_*; every transport client
// sees them.
//
// The other clients' requests are read off the transport by the process
// callback, which compares each cycle's state and frame with the last
// cycle's: Rolling after Stopped is a start, Stopped after Rolling a stop,
// a frame other than the one the last cycle leads to a locate. Starting (a
// transport waiting for slow clients) counts as neither. The callback only
// queries the transport, pushes to a preallocated queue and raises the
// signal: it never blocks or allocates.
//
// Our own changes show up on the transport too; each one we make is noted
// (an atomic serial the callback watches) and the change it produces within
// a short window is taken as ours: our locate's frame is swallowed, our
// stop too, and Rolling reached after our start becomes the start's
// acknowledgement rather than a start request.
class JackTransportSync final : public SyncService {
public:
    explicit JackTransportSync(JackTransportSyncOptions options = {});
    ~JackTransportSync() override;
    JackTransportSync(const JackTransportSync&) = delete;
    JackTransportSync& operator=(const JackTransportSync&) = delete;

    // Joins the server, never starting one: Missing without a server,
    // NoInterface when it refuses the client.
    SyncServiceOpening open();

    // Opens the client first when it is not open (no server at start-up,
    // or the server went away since); false without a server.
    bool connect() override;
    void disconnect() override;

    void locate(double seconds) override;
    void start() override;
    void stop() override;

    std::optional<SyncRequest> takeRequest() override;
    WakeSignal& requestSignal() override { return signal_; }

    // Requests the queue had no room for.
    std::uint64_t droppedRequests() const { return dropped_.load(std::memory_order_relaxed); }

private:
    // The callback's own view of the transport.
    struct Watch {
        bool primed = false;
        jack_transport_state_t state = JackTransportStopped;
        jack_nframes_t frame = 0;
        jack_nframes_t period = 0;
        bool rolling = false;  // Stopped and Rolling only; Starting keeps it
        std::uint32_t startSerial = 0;
        std::uint32_t stopSerial = 0;
        std::uint32_t locateSerial = 0;
        jack_nframes_t locateFrame = 0;
        // Frames left in which a change counts as ours.
        std::uint64_t startLeft = 0;
        std::uint64_t stopLeft = 0;
        std::uint64_t locateLeft = 0;
    };

    static int processThunk(jack_nframes_t frames, void* self);
    static void shutdownThunk(void* self);
    void process(jack_nframes_t frames) noexcept;
    void noteOwnChanges(Watch& watch, jack_nframes_t rate) noexcept;
    void report(int type, double seconds) noexcept;
    void closeClient();
    bool usable() const;

    JackTransportSyncOptions options_;
    jack_client_t* client_ = nullptr;
    jack_nframes_t sampleRate_ = 48000;  // set before the callback runs
    WakeSignal signal_;
    BoundedMpscQueue<SyncRequest> requests_;
    std::atomic<bool> connected_{false};
    std::atomic<bool> serverGone_{false};
    std::atomic<std::uint32_t> startSerial_{0};
    std::atomic<std::uint32_t> stopSerial_{0};
    std::atomic<std::uint32_t> locateSerial_{0};
    std::atomic<jack_nframes_t> locateFrame_{0};
    std::atomic<std::uint64_t> dropped_{0};
    Watch watch_;  // the callback's
};

}  // namespace trelvo
