/*
 * Drives the JACK transport and separates other clients' changes from its own. A control call
 * first raises an atomic serial, then asks JACK for the change. In each cycle the process callback
 * compares those serials with its own copies, opens a window for each new change, and reports
 * transport changes that no window explains. Reports pass through the request queue, and the
 * signal is raised so that a reader can collect them with takeRequest. Control calls do nothing
 * without a usable client, so connect has to succeed first. The watch is reset only between
 * clients, when no callback can touch it.
 */
#include "platform/jack/JackTransportSync.h"

#include <jack/jack.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace trelvo {

namespace {

// How long after we asked a change on the transport counts as ours. A start
// may wait in Starting for slow clients, so it is given longer.
constexpr double kOwnStartSeconds = 4.0;
constexpr double kOwnChangeSeconds = 0.5;

// The callback measures time by the frames it processes, so windows are kept in frames. At 48000
// frames per second, 0.5 s is 24000 frames, which periods of 1024 use up in 24 cycles.
std::uint64_t framesOf(double seconds, jack_nframes_t rate) {
    return static_cast<std::uint64_t>(seconds * static_cast<double>(rate));
}

// Stops at zero. The counts are unsigned, so taking a 256-frame period from 100 left would
// otherwise wrap to a huge window.
std::uint64_t countDown(std::uint64_t left, jack_nframes_t frames) {
    return left > frames ? left - frames : 0;
}

}  // namespace

JackTransportSync::JackTransportSync(JackTransportSyncOptions options)
    : options_(std::move(options)), requests_(options_.requestCapacity) {}

JackTransportSync::~JackTransportSync() {
    closeClient();
}

void JackTransportSync::closeClient() {
    if (client_ == nullptr) return;
    jack_deactivate(client_);
    jack_client_close(client_);
    client_ = nullptr;
}

SyncServiceOpening JackTransportSync::open() {
    closeClient();
    serverGone_.store(false, std::memory_order_release);
    // No callback runs now. Changes we asked for before are not awaited.
    watch_ = Watch{};
    watch_.startSerial = startSerial_.load(std::memory_order_relaxed);
    watch_.stopSerial = stopSerial_.load(std::memory_order_relaxed);
    watch_.locateSerial = locateSerial_.load(std::memory_order_relaxed);

    // A failed attempt is answered by the result; libjack's own complaints
    // would only repeat it on stderr.
    jack_set_error_function([](const char*) {});
    jack_set_info_function([](const char*) {});
    jack_status_t status{};
    const bool named = !options_.serverName.empty();
    const auto flags =
        static_cast<jack_options_t>(JackNoStartServer | (named ? JackServerName : JackNullOption));
    client_ = named ? jack_client_open(options_.clientName.c_str(), flags, &status,
                                       options_.serverName.c_str())
                    : jack_client_open(options_.clientName.c_str(), flags, &status);
    jack_set_error_function([](const char* text) { std::fprintf(stderr, "%s\n", text); });
    if (client_ == nullptr)
        return (status & JackServerFailed) != 0 ? SyncServiceOpening::Missing
                                                : SyncServiceOpening::NoInterface;

    // JACK accepts a process callback only while the client is inactive, so everything the
    // callback needs is in place before jack_activate.
    if (jack_set_process_callback(client_, &JackTransportSync::processThunk, this) != 0) {
        closeClient();
        return SyncServiceOpening::NoInterface;
    }
    jack_on_shutdown(client_, &JackTransportSync::shutdownThunk, this);
    sampleRate_ = jack_get_sample_rate(client_);
    if (jack_activate(client_) != 0) {
        closeClient();
        return SyncServiceOpening::NoInterface;
    }
    return SyncServiceOpening::Opened;
}

bool JackTransportSync::usable() const {
    return client_ != nullptr && !serverGone_.load(std::memory_order_acquire);
}

bool JackTransportSync::connect() {
    if (!usable() && open() != SyncServiceOpening::Opened) return false;
    // Disconnecting clears only this flag and leaves the client running. The callback goes on
    // following the transport, so one that began rolling in the meantime is not reported as a
    // fresh start after reconnecting.
    connected_.store(true, std::memory_order_release);
    return true;
}

void JackTransportSync::disconnect() {
    connected_.store(false, std::memory_order_release);
}

void JackTransportSync::locate(double seconds) {
    if (!usable()) return;
    const double frames = std::round(seconds * static_cast<double>(jack_get_sample_rate(client_)));
    constexpr double top = static_cast<double>(std::numeric_limits<jack_nframes_t>::max());
    // The negated test also sends NaN to frame 0, along with negative times. The upper bound is
    // checked before the cast because converting a double beyond the 32-bit range is undefined. At
    // 48000, 1.5 s gives frame 72000.
    const jack_nframes_t frame = !(frames > 0.0) ? 0
                                 : frames >= top ? std::numeric_limits<jack_nframes_t>::max()
                                                 : static_cast<jack_nframes_t>(frames);
    // The frame is stored before the serial is released, so a callback that sees the new serial
    // also sees its frame. Both precede the JACK call; otherwise the callback could meet the new
    // position first and report our own locate as a request.
    locateFrame_.store(frame, std::memory_order_relaxed);
    locateSerial_.fetch_add(1, std::memory_order_release);
    jack_transport_locate(client_, frame);
}

void JackTransportSync::start() {
    if (!usable()) return;
    startSerial_.fetch_add(1, std::memory_order_release);
    jack_transport_start(client_);
}

void JackTransportSync::stop() {
    if (!usable()) return;
    stopSerial_.fetch_add(1, std::memory_order_release);
    jack_transport_stop(client_);
}

std::optional<SyncRequest> JackTransportSync::takeRequest() {
    SyncRequest request;
    if (!requests_.pop(request)) return std::nullopt;
    return request;
}

int JackTransportSync::processThunk(jack_nframes_t frames, void* self) {
    static_cast<JackTransportSync*>(self)->process(frames);
    return 0;
}

void JackTransportSync::shutdownThunk(void* self) {
    auto* sync = static_cast<JackTransportSync*>(self);
    // The client is not closed here, inside its own callback. The flag makes usable() false, and
    // the next open() or the destructor closes the client.
    sync->serverGone_.store(true, std::memory_order_release);
    sync->signal_.raise();
}

void JackTransportSync::report(int type, double seconds) noexcept {
    // While disconnected, changes are discarded without counting as dropped.
    if (!connected_.load(std::memory_order_acquire)) return;
    SyncRequest request;
    request.type = type;
    request.seconds = seconds;
    if (!requests_.push(request)) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // Raised after the push, so a reader woken by it finds the request in the queue.
    signal_.raise();
}

void JackTransportSync::noteOwnChanges(Watch& watch, jack_nframes_t rate) noexcept {
    const std::uint32_t start = startSerial_.load(std::memory_order_acquire);
    const std::uint32_t stop = stopSerial_.load(std::memory_order_acquire);
    const std::uint32_t locate = locateSerial_.load(std::memory_order_acquire);
    // Serials are compared for inequality only, so their wrap does no harm, and several locates
    // within one cycle collapse into one window for the latest frame.
    if (locate != watch.locateSerial) {
        watch.locateSerial = locate;
        watch.locateFrame = locateFrame_.load(std::memory_order_relaxed);
        watch.locateLeft = framesOf(kOwnChangeSeconds, rate);
    }
    // A start and a stop of ours cancel each other's expectation.
    if (start != watch.startSerial) {
        watch.startSerial = start;
        watch.startLeft = framesOf(kOwnStartSeconds, rate);
        watch.stopLeft = 0;
    }
    if (stop != watch.stopSerial) {
        watch.stopSerial = stop;
        watch.stopLeft = framesOf(kOwnChangeSeconds, rate);
        watch.startLeft = 0;
    }
}

void JackTransportSync::process(jack_nframes_t frames) noexcept {
    jack_position_t position;
    const jack_transport_state_t state = jack_transport_query(client_, &position);
    const jack_nframes_t rate = position.frame_rate != 0 ? position.frame_rate : sampleRate_;
    Watch& watch = watch_;

    if (!watch.primed) {
        // What the transport did before we watched is nobody's request.
        noteOwnChanges(watch, rate);
        watch.primed = true;
        watch.rolling = state == JackTransportRolling;
    } else {
        noteOwnChanges(watch, rate);
        // A rolling transport advances by the last period: from frame 48000 with 256 frames it
        // should be at 48256, while a stopped one should still be at 48000.
        const jack_nframes_t expected =
            watch.frame + (watch.state == JackTransportRolling ? watch.period : 0);
        // Until our locate takes effect the transport stays on the expected frame, so neither
        // branch runs and the window remains open. Locates are examined before the state, so a
        // jump that arrives together with a start is queued ahead of it.
        if (watch.locateLeft > 0 && position.frame == watch.locateFrame) {
            watch.locateLeft = 0;
        } else if (position.frame != expected) {
            report(sync_request::kLocate,
                   static_cast<double>(position.frame) / static_cast<double>(rate));
        }

        if (state == JackTransportRolling) {
            // Our start is acknowledged once the transport rolls where we
            // put it.
            if (watch.startLeft > 0 && watch.locateLeft == 0) {
                watch.startLeft = 0;
                report(sync_request::kStartAcknowledged, 0.0);
            } else if (!watch.rolling && watch.startLeft == 0) {
                report(sync_request::kStart, 0.0);
            }
            watch.rolling = true;
        } else if (state == JackTransportStopped) {
            if (watch.rolling) {
                if (watch.stopLeft > 0) {
                    watch.stopLeft = 0;
                } else {
                    report(sync_request::kStop, 0.0);
                }
            }
            watch.rolling = false;
        }
    }

    // Counted down after the checks, so a change noted in this cycle is tested against its full
    // window first.
    watch.startLeft = countDown(watch.startLeft, frames);
    watch.stopLeft = countDown(watch.stopLeft, frames);
    watch.locateLeft = countDown(watch.locateLeft, frames);
    watch.state = state;
    watch.frame = position.frame;
    watch.period = frames;
}

}  // namespace trelvo
