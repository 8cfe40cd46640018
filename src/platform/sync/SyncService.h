#pragma once

#include <cstdint>
#include <optional>

#include "platform/thread/WakeSignal.h"

namespace trelvo {

// The kinds of request the external sync service delivers. Start and stop
// each come under two codes, treated alike.
namespace sync_request {
inline constexpr int kLocate = 0;  // carries the position in seconds
inline constexpr int kQuery = 1;   // carries a reply address
inline constexpr int kStart = 2;
inline constexpr int kStop = 3;
inline constexpr int kStopRemote = 4;
inline constexpr int kStartRemote = 5;
inline constexpr int kStartAcknowledged = 8;  // our own start took effect
}  // namespace sync_request

struct SyncRequest {
    int type = 0;
    double seconds = 0.0;       // locate
    std::uint64_t replyTo = 0;  // query
};

// The outside service that starts, stops and locates several programs
// together. Application thread, except where said otherwise.
class SyncService {
public:
    virtual ~SyncService() = default;

    // True when connected; the requests of others arrive only while
    // connected.
    virtual bool connect() = 0;
    virtual void disconnect() = 0;

    virtual void locate(double seconds) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    // Answers a query through its reply address.
    virtual void answer(const SyncRequest& /*query*/) {}

    // The next request in arrival order, or none.
    virtual std::optional<SyncRequest> takeRequest() = 0;
    // Raised (from any thread) when a request arrives; an event loop can
    // watch its descriptor. Raises coalesce: take requests until none is left.
    virtual WakeSignal& requestSignal() = 0;

protected:
    SyncService() = default;
    SyncService(const SyncService&) = default;
    SyncService& operator=(const SyncService&) = default;
};

// How opening the service at start-up went.
enum class SyncServiceOpening {
    Opened,
    Missing,      // not there at all; connecting fails later
    NoInterface,  // there, but it would not let us in
};

}  // namespace trelvo
