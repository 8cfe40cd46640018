#pragma once

#include <jack/types.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/jack/BoundedMpscQueue.h"
#include "platform/jack/FrameTime.h"
#include "platform/jack/FrameTimeClock.h"
#include "platform/jack/OutputSchedule.h"
#include "platform/jack/SysExRing.h"
#include "platform/midi/MidiRouter.h"

namespace trelvo {

struct JackRouterOptions {
    std::string clientName = "trelvo";
    // Every timed message goes out this many periods after its due time's
    // frame, so a sender that wakes up to a period late still lands on its
    // frame. Messages sent "now" are not delayed.
    int outputDelayPeriods = 2;
    // Per output port: short messages between senders and the callback,
    // messages waiting for a later period, bytes of long messages in flight.
    std::size_t queueCapacity = 1024;
    std::size_t pendingCapacity = 1024;
    std::size_t longMessageBytes = 64 * 1024;
};

// What the callback had to give up on, and the server's troubles.
struct JackRouterCounts {
    std::uint64_t xruns = 0;
    std::uint64_t droppedFull = 0;      // pending table or a period full
    std::uint64_t droppedTooLarge = 0;  // longer than the port buffer could take
    std::uint64_t bufferSizeChanges = 0;
    std::uint64_t refused = 0;  // sends turned back: queue or long-message ring full
    std::uint64_t periodsSkipped = 0;   // periods the server never called the callback for
    std::uint64_t periodsRepeated = 0;  // callbacks for a period already seen
    std::uint64_t frameClockLocks = 0;  // the frame clock's line set or moved
    std::uint64_t sentLate = 0;  // timed messages whose frame had passed: sent at the period's start
};

// The routing service on JACK MIDI: one client; the clusters are the MIDI
// ports of the other clients; each open link is a port of ours connected to
// one of them.
//
// Sending: each output port has a lock-free bounded multi-producer queue of
// short messages that any thread pushes to, and a byte ring for longer ones
// (SysEx) whose producers share a mutex the callback never takes. A message
// carries its due time on the router's clock, which counts the server's
// frames (FrameTime, fed with each period's first frame and the time the
// callback began). The process callback turns due times into frames by that
// count, plus the output delay; it places each message at its offset in the
// period that holds its frame and keeps later ones for later periods. A message whose
// frame has passed (the server skipped the period it was due in) goes out at
// the start of the next period the callback runs: nothing is dropped for
// being late.
//
// Receiving: the callback hands every event of the open input ports to the
// sink, with its frame converted back to a time on the router's clock by
// the same count.
class JackRouter final : public MidiRouter {
public:
    // Joins a running server (never starts one). None, with the reason in
    // `failure`, when there is no server or it refuses the client.
    static std::unique_ptr<JackRouter> open(Clock& clock, std::string& failure,
                                            const JackRouterOptions& options = {});
    ~JackRouter() override;
    JackRouter(const JackRouter&) = delete;
    JackRouter& operator=(const JackRouter&) = delete;

    std::string_view backendName() const override { return "jack"; }
    // Times on the server's frames (FrameTime): due times sent on it land
    // on the frames they name.
    Clock& clock() override { return timeClock_; }
    std::vector<std::string> clusters() override;
    void setInputSink(MidiInputSink* sink) override;
    bool openOutput(int port, std::string_view cluster) override;
    void closeOutput(int port) override;
    bool outputOpen(int port) const override;
    bool openInput(int port, std::string_view cluster) override;
    void closeInput(int port) override;
    bool inputOpen(int port) const override;
    bool send(int port, ClockTime due, std::span<const std::uint8_t> message) override;
    void drain(ClockDuration timeout) override;

    // The client's name on the server (the server may have made it unique).
    std::string clientName() const;
    std::uint32_t sampleRate() const;
    std::uint32_t periodFrames() const { return periodFrames_.load(std::memory_order_acquire); }
    std::uint32_t outputDelayFrames() const { return delayFrames_.load(std::memory_order_acquire); }
    JackRouterCounts counts() const;
    // The rate of the server's frames on the base clock, as the callback's
    // frame clock has it (frames per second; 0 before the first period).
    double frameRate() const { return frameRate_.load(std::memory_order_relaxed); }

private:
    struct QueuedShort {
        std::int64_t due;
        std::uint32_t generation;
        std::uint8_t now;
        std::uint8_t size;
        std::array<std::uint8_t, OutputSchedule::kShortBytes> bytes;
    };

    struct OutputLink {
        explicit OutputLink(const JackRouterOptions& options);
        std::atomic<jack_port_t*> port{nullptr};
        std::atomic<bool> open{false};
        // Each opening starts a new generation; what was queued for an
        // earlier one is dropped by the callback.
        std::atomic<std::uint32_t> generation{0};
        BoundedMpscQueue<QueuedShort> queue;
        std::mutex longSenders;
        // Each record is the due time's bytes, then the message's.
        SysExRing longMessages;
        std::vector<std::uint8_t> longRecord;  // the senders' scratch, under longSenders
        std::atomic<std::size_t> pending{0};   // published by the callback
        // The callback's own.
        OutputSchedule schedule;
        std::uint32_t scheduledGeneration = 0;
    };

    struct InputLink {
        std::atomic<jack_port_t*> port{nullptr};
    };

    JackRouter(Clock& clock, const JackRouterOptions& options);

    static int processThunk(jack_nframes_t frames, void* self);
    static int xrunThunk(void* self);
    static int bufferSizeThunk(jack_nframes_t frames, void* self);
    static void shutdownThunk(void* self);
    void process(jack_nframes_t frames) noexcept;
    // Feeds the frame clock with this period's first frame and the time
    // the callback began (`entered`, on the router's clock).
    void observeCycle(std::uint32_t start, jack_nframes_t frames, std::int64_t entered) noexcept;
    void processOutput(OutputLink& link, std::uint32_t start, jack_nframes_t frames,
                       const FrameMapping& mapping) noexcept;
    void processInput(int index, jack_port_t* port, std::uint32_t start, jack_nframes_t frames,
                      const FrameMapping& mapping) noexcept;
    void setPeriod(jack_nframes_t frames) noexcept;

    // Until `count` more cycles have ended; false at the deadline or when
    // the server is gone.
    bool waitCycles(std::uint64_t count, std::chrono::steady_clock::time_point deadline) const;
    jack_port_t* registerLink(const std::string& name, unsigned long flags);
    bool outputsIdle() const;

    Clock& clock_;
    JackRouterOptions options_;
    jack_client_t* client_ = nullptr;
    std::array<std::unique_ptr<OutputLink>, kRouterPorts> outputs_;
    std::array<InputLink, kRouterPorts> inputs_;
    std::atomic<MidiInputSink*> sink_{nullptr};
    std::atomic<std::uint32_t> periodFrames_{0};
    std::atomic<std::uint32_t> delayFrames_{0};
    std::atomic<std::uint64_t> cycles_{0};
    std::atomic<bool> serverGone_{false};
    std::atomic<std::uint64_t> xruns_{0};
    std::atomic<std::uint64_t> droppedFull_{0};
    std::atomic<std::uint64_t> droppedTooLarge_{0};
    std::atomic<std::uint64_t> bufferSizeChanges_{0};
    std::atomic<std::uint64_t> refused_{0};
    std::atomic<std::uint64_t> periodsSkipped_{0};
    std::atomic<std::uint64_t> periodsRepeated_{0};
    std::atomic<std::uint64_t> frameClockLocks_{0};
    std::atomic<std::uint64_t> sentLate_{0};
    std::uint32_t nextStart_ = 0;  // the callback's own
    bool started_ = false;         // the callback's own
    FrameTime frameTime_;  // the callback's own
    FrameTimeClock timeClock_{clock_};
    std::atomic<double> frameRate_{0};
    std::atomic<bool> xrunSeen_{false};
};

}  // namespace trelvo
