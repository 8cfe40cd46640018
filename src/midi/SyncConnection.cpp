/*
 * Links the project to an external transport service in both directions: the announce calls report
 * the song's start, stop and position, and serveSyncPort turns the service's queued requests into
 * playback commands. connected_ gates both ways, and setFlag changes it together with the
 * project's copy. Positions pass through song time in 1/600 s between the service's seconds and
 * the project's ticks. announceStart takes its reply from the same queue that serveSyncPort
 * empties, so a request taken as the reply is not carried out.
 */
#include "midi/SyncConnection.h"

#include <cmath>
#include <limits>

#include "catalog/Catalog.h"
#include "midi/TransportCommands.h"
#include "model/Markers.h"
#include "model/TimeConversion.h"
#include "platform/ui/Requester.h"
#include "project/Project.h"

namespace trelvo {

namespace {

// These texts belong to the service, not to the catalog.
constexpr std::string_view kConnectFailed = "Could not connect to JACK transport";
constexpr std::string_view kNoInterface = "Could not obtain a JACK transport client";

// Seconds to 1/600 s, truncated; what lies outside the time axis (before 0,
// NaN, beyond its top) is held at its ends.
SongTime timeOfSeconds(double seconds) {
    // With 600 units to the second, 1.2345 s gives 740.7 and becomes 740.
    const double units = std::trunc(seconds * static_cast<double>(kTimePerSecond));
    // NaN fails every ordered comparison, so the negated test catches it together with zero and
    // negative values.
    if (!(units > 0.0)) return 0;
    constexpr double top = static_cast<double>(std::numeric_limits<SongTime>::max());
    // Tested before the cast, because converting a double beyond the integer's range is undefined.
    return units >= top ? std::numeric_limits<SongTime>::max() : static_cast<SongTime>(units);
}

}  // namespace

// service may be null: connected_ turns true only after connect() succeeded on a real service, so
// code behind a connected_ test may use service_ without a null check.
SyncConnection::SyncConnection(Project& project, SyncService* service,
                               const SyncConnectionOptions& options)
    : project_(project), service_(service), options_(options) {}

void SyncConnection::setFlag(bool connected) {
    connected_ = connected;
    project_.sync.connected = connected ? 1 : 0;
}

void SyncConnection::connectSync() {
    if (connected_) {
        // Writes the project's copy again, which a reset may have cleared while the link stayed
        // up.
        setFlag(true);
        return;
    }
    if (service_ != nullptr && service_->connect()) {
        // Requests left from an earlier connection are not ours to obey.
        while (service_->takeRequest()) {
        }
        setFlag(true);
        return;
    }
    setFlag(false);
    project_.requester().showMessage(kConnectFailed);
}

void SyncConnection::disconnectSync() {
    if (connected_) service_->disconnect();
    setFlag(false);
}

void SyncConnection::setConnection(bool connect) {
    if (connect) {
        connectSync();
    } else {
        disconnectSync();
    }
}

void SyncConnection::announcePosition(Tick position) {
    if (!connected_) return;
    // A tick that converts to 900 units is announced as 1.5 s.
    const SongTime time = tickToTime(project_, position);
    service_->locate(static_cast<double>(time) / 600.0);
}

void SyncConnection::announceStart() {
    if (!connected_) return;
    // Locating comes before start, so that the service starts from the song position.
    announcePosition(project_.songPosition.load(std::memory_order_acquire));
    service_->start();

    // The first request that arrives is taken as the reply, whatever it is.
    using SteadyClock = std::chrono::steady_clock;
    // Fixed once before the loop, so that wake-ups without a request do not lengthen the wait.
    const SteadyClock::time_point deadline = SteadyClock::now() + options_.acknowledgementWait;
    WakeSignal& signal = service_->requestSignal();
    for (;;) {
        // The queue is looked at before the deadline, so a reply that came in during the last wait
        // still counts.
        if (const std::optional<SyncRequest> reply = service_->takeRequest()) {
            if (reply->type != sync_request::kStartAcknowledged) {
                std::fprintf(options_.debugOutput,
                             "got unexpected JACK transport message type: %d\n", reply->type);
                std::fflush(options_.debugOutput);
            }
            return;
        }
        const SteadyClock::time_point now = SteadyClock::now();
        if (now >= deadline) return;
        signal.waitFor(std::chrono::duration_cast<ClockDuration>(deadline - now));
    }
}

void SyncConnection::announceStop() {
    if (connected_) service_->stop();
}

void SyncConnection::locateTo(double seconds) {
    if (project_.playState.load(std::memory_order_acquire) != PlayState::Stopped) return;
    project_.songPosition.store(timeToTick(project_, timeOfSeconds(seconds)),
                                std::memory_order_release);
    setPositionMarkers(project_);
    ModelObserver& observer = project_.observer();
    observer.redrawCursorLines();
    observer.redrawPositionDisplays();
}

void SyncConnection::serveSyncPort(const TransportLinks& links) {
    if (service_ == nullptr) return;
    while (const std::optional<SyncRequest> request = service_->takeRequest()) {
        // The request has already left the queue here, so one that arrives while disconnected is
        // not kept for a later connection.
        if (!connected_) continue;
        switch (request->type) {
            case sync_request::kLocate:
                locateTo(request->seconds);
                break;
            case sync_request::kQuery:
                service_->answer(*request);
                break;
            case sync_request::kStart:
            case sync_request::kStartRemote:
                startPlayback(project_, links, true);
                break;
            case sync_request::kStop:
            case sync_request::kStopRemote:
                stopPlayback(project_, links);
                break;
            default:
                // Includes an acknowledgement that came after announceStart
                // had stopped waiting.
                break;
        }
    }
}

bool SyncConnection::syncButtonChanged(bool selected) {
    if (project_.playState.load(std::memory_order_acquire) != PlayState::Stopped) {
        project_.requester().showMessage(catalogText(265));
        return connected_;
    }
    setConnection(selected);
    // After a failed connect this is false, so the button goes back to released although it was
    // selected.
    return connected_;
}

WakeSignal* SyncConnection::requestSignal() const {
    return service_ != nullptr ? &service_->requestSignal() : nullptr;
}

void reportSyncServiceOpening(Requester& requester, SyncServiceOpening opening) {
    if (opening == SyncServiceOpening::NoInterface) requester.showMessage(kNoInterface);
}

}  // namespace trelvo
