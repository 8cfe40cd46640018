#pragma once

#include <jack/types.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/clock/Clock.h"

namespace trelvo {

// A JACK client for tests that stands in for hardware: one MIDI input port
// "in" and one MIDI output port "out", both registered as physical terminal
// ports. Its process callback records every message that arrives with its
// absolute frame into a table allocated up front, and sends the messages
// the test queued, each at its absolute frame. It also notes, for every
// period, the frame it began on and when the callback saw it on
// CLOCK_MONOTONIC, and it can stall one period on command: a callback that
// overruns the period is how a test makes the server miss a cycle.
class JackCaptureClient {
public:
    static constexpr std::size_t kKeptBytes = 32;

    struct Received {
        jack_nframes_t frame = 0;   // absolute
        jack_nframes_t offset = 0;  // within its period
        std::size_t size = 0;       // the whole message; bytes keeps the first kKeptBytes
        std::array<std::uint8_t, kKeptBytes> bytes{};

        std::vector<std::uint8_t> kept() const {
            return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(
                                                       size < kKeptBytes ? size : kKeptBytes)};
        }
    };

    // One run of the process callback.
    struct Cycle {
        jack_nframes_t frame = 0;   // the period's first frame
        jack_nframes_t frames = 0;  // its length
        std::int64_t wallNs = 0;    // CLOCK_MONOTONIC on entering the callback
        std::uint64_t xruns = 0;    // reported to this client so far
        bool stalled = false;       // this run stalled on command
    };

    // None, with the reason in `failure`, when no server can be joined.
    static std::unique_ptr<JackCaptureClient> open(const std::string& name, std::string& failure,
                                                   std::size_t capacity = 4096,
                                                   std::size_t cycleCapacity = 1 << 17);
    ~JackCaptureClient();
    JackCaptureClient(const JackCaptureClient&) = delete;
    JackCaptureClient& operator=(const JackCaptureClient&) = delete;

    // Full port names ("client:in", "client:out").
    std::string inputPort() const;
    std::string outputPort() const;

    // What arrived so far, in arrival order.
    std::vector<Received> received() const;
    std::size_t receivedCount() const { return received_.load(std::memory_order_acquire); }
    // True when at least `count` messages arrived within the timeout.
    bool waitForCount(std::size_t count, std::chrono::milliseconds timeout) const;

    // Sends at an absolute frame (a frame already past goes at the start of
    // the next period). Calls must come from one thread, in frame order.
    bool sendAt(jack_nframes_t frame, std::span<const std::uint8_t> bytes);

    jack_nframes_t sampleRate() const;
    jack_nframes_t periodFrames() const;
    // The frame at the start of the current period, seen from outside the
    // callback (an estimate, as JACK gives it).
    jack_nframes_t frameNow() const;
    jack_nframes_t frameOfTime(jack_time_t time) const;
    jack_time_t timeOfFrame(jack_nframes_t frame) const;
    std::uint64_t xruns() const { return xruns_.load(); }
    // The next run of the callback sleeps this long first (past the
    // period, the server reports an xrun).
    void stallNextCycle(std::chrono::microseconds duration) {
        stallUs_.store(duration.count(), std::memory_order_release);
    }
    // True once a stall asked for has been served.
    bool stallServed() const { return stallUs_.load(std::memory_order_acquire) == 0; }
    // The periods seen so far (up to the table's size), oldest first.
    std::vector<Cycle> cycles() const;
    // Asks the server for another period size; false when it refuses.
    bool setPeriodFrames(jack_nframes_t frames);
    // Connects "out" to another client's input port (full name).
    bool connectOutputTo(const std::string& port);
    // Whether a port of that full name exists on the server.
    bool portExists(const std::string& name) const;

    // Between JACK's clock (microseconds) and `clock`, by the difference of
    // the two read at the moment of the call.
    static jack_time_t jackTimeOf(ClockTime time, const Clock& clock);
    static ClockTime clockTimeOf(jack_time_t time, const Clock& clock);
    // The frame a time on `clock` falls on, as JACK maps time to frames now.
    jack_nframes_t frameOfClockTime(ClockTime time, const Clock& clock) const;

private:
    struct Outgoing {
        jack_nframes_t frame = 0;
        std::size_t size = 0;
        std::array<std::uint8_t, kKeptBytes> bytes{};
    };

    JackCaptureClient(std::size_t capacity, std::size_t cycleCapacity);
    static int processThunk(jack_nframes_t frames, void* self);
    static int xrunThunk(void* self);
    void process(jack_nframes_t frames) noexcept;

    jack_client_t* client_ = nullptr;
    jack_port_t* in_ = nullptr;
    jack_port_t* out_ = nullptr;
    std::vector<Received> table_;
    std::atomic<std::size_t> received_{0};
    std::vector<Outgoing> outgoing_;
    std::vector<Cycle> cycles_;
    std::atomic<std::size_t> cycleCount_{0};
    std::atomic<std::int64_t> stallUs_{0};
    std::atomic<std::size_t> queued_{0};
    std::size_t sent_ = 0;  // the callback's own
    std::atomic<std::uint64_t> xruns_{0};
};

}  // namespace trelvo
