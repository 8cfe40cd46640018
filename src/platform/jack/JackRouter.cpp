/*
 * Carries MIDI between a fixed set of router ports and other JACK clients. Senders put messages
 * with a due time into a link's queue or, if long, its ring; the process callback moves them into
 * the link's schedule and writes those that fall in the current period to the port's buffer. Input
 * goes the other way, straight from the callback to the sink. Opening and closing happen outside
 * the callback and share only atomics with it: a generation number tells old messages from new
 * ones, and the count of finished cycles tells when the callback has let go of a port.
 */
#include "platform/jack/JackRouter.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <cstdio>
#include <cstring>
#include <thread>

namespace trelvo {

namespace {

// The prefix gives the direction as the router sees it: "out." goes before a port that takes
// input, because the router's output feeds it.
constexpr std::string_view kOutPrefix = "out.";
constexpr std::string_view kInPrefix = "in.";
// How long closing a link waits for the callback to let go of its port.
constexpr auto kCloseWait = std::chrono::milliseconds(250);
// Long messages one period can carry, besides the short ones.
constexpr std::size_t kLongPerPeriod = 64;
// A long message's record in the ring starts with its due time, so its payload begins this many
// bytes in.
constexpr std::size_t kDueBytes = sizeof(std::int64_t);

bool validPort(int port) {
    return port >= 0 && port < kRouterPorts;
}

bool isMidi(jack_port_t* port) {
    const char* type = jack_port_type(port);
    return type != nullptr && std::strcmp(type, JACK_DEFAULT_MIDI_TYPE) == 0;
}

std::string linkName(int port, std::string_view direction) {
    return "trelvo" + std::to_string(port) + "." + std::string(direction);
}

}  // namespace

// The schedule's second size covers what one period can bring together: messages still pending, a
// full queue and the long ones. It uses queue.capacity(), which is rounded up (1000 becomes 1024),
// so queue must be constructed before schedule.
JackRouter::OutputLink::OutputLink(const JackRouterOptions& options)
    : queue(options.queueCapacity),
      longMessages(options.longMessageBytes),
      schedule(options.pendingCapacity,
               options.pendingCapacity + queue.capacity() + kLongPerPeriod) {
    // Most long messages fit without the first send allocating.
    longRecord.reserve(1024);
}

// The links are all allocated here, so the callback can walk outputs_ without allocating or
// checking for null, whether a port is open or not.
JackRouter::JackRouter(Clock& clock, const JackRouterOptions& options)
    : clock_(clock), options_(options) {
    for (auto& link : outputs_)
        link = std::make_unique<OutputLink>(options_);
}

// Returns a running router, or null with the reason in `failure`. On each early return the
// unique_ptr destroys the router, and its destructor closes the client if one was opened.
std::unique_ptr<JackRouter> JackRouter::open(Clock& clock, std::string& failure,
                                             const JackRouterOptions& options) {
    std::unique_ptr<JackRouter> router(new JackRouter(clock, options));
    jack_status_t status{};
    // libjack tells stderr why a connection failed; the caller reports that
    // itself, in one line, so the attempt is quiet. Afterwards the server's
    // messages go to stderr again, as libjack would print them.
    jack_set_error_function([](const char*) {});
    jack_set_info_function([](const char*) {});
    router->client_ = jack_client_open(options.clientName.c_str(), JackNoStartServer, &status);
    jack_set_error_function([](const char* text) { std::fprintf(stderr, "%s\n", text); });
    jack_set_info_function([](const char*) {});
    if (router->client_ == nullptr) {
        if ((status & JackServerFailed) != 0) {
            failure = "no JACK server is running";
        } else {
            failure = "the JACK server refused the client (status " +
                      std::to_string(static_cast<int>(status)) + ")";
        }
        return nullptr;
    }
    jack_client_t* client = router->client_;
    JackRouter* self = router.get();
    // JACK takes these callbacks only while the client is inactive, so they are set before
    // jack_activate.
    if (jack_set_process_callback(client, &JackRouter::processThunk, self) != 0 ||
        jack_set_xrun_callback(client, &JackRouter::xrunThunk, self) != 0 ||
        jack_set_buffer_size_callback(client, &JackRouter::bufferSizeThunk, self) != 0) {
        failure = "the JACK server did not take the client's callbacks";
        return nullptr;
    }
    jack_on_shutdown(client, &JackRouter::shutdownThunk, self);
    FrameClock::Settings timing;
    timing.sampleRate = jack_get_sample_rate(client);
    // The frame time and the period must be in place before jack_activate: from then on the
    // callback may run on its own thread, and it uses frameTime_ without a lock.
    router->frameTime_ = FrameTime(timing);
    router->setPeriod(jack_get_buffer_size(client));
    if (jack_activate(client) != 0) {
        failure = "the JACK server did not activate the client";
        return nullptr;
    }
    return router;
}

// Deactivating first ends the callbacks, so none runs while the members they use are destroyed.
// The client is null when open could not connect.
JackRouter::~JackRouter() {
    if (client_ == nullptr) return;
    jack_deactivate(client_);
    jack_client_close(client_);
}

std::string JackRouter::clientName() const {
    return jack_get_client_name(client_);
}

std::uint32_t JackRouter::sampleRate() const {
    return jack_get_sample_rate(client_);
}

// Each counter is read on its own while the callback may be running, so the set is not a snapshot
// of one instant.
JackRouterCounts JackRouter::counts() const {
    JackRouterCounts counts;
    counts.xruns = xruns_.load();
    counts.droppedFull = droppedFull_.load();
    counts.droppedTooLarge = droppedTooLarge_.load();
    counts.bufferSizeChanges = bufferSizeChanges_.load();
    counts.refused = refused_.load();
    counts.periodsSkipped = periodsSkipped_.load();
    counts.periodsRepeated = periodsRepeated_.load();
    counts.frameClockLocks = frameClockLocks_.load();
    counts.sentLate = sentLate_.load();
    return counts;
}

// Lists the other clients' MIDI ports under the names openOutput and openInput accept: an input
// port "synth:in" becomes "out.synth:in". The router's own ports are left out, so it can't be
// offered a connection to itself. The name array belongs to JACK and is freed after its strings
// are copied.
std::vector<std::string> JackRouter::clusters() {
    std::vector<std::string> result;
    const char** names = jack_get_ports(client_, nullptr, JACK_DEFAULT_MIDI_TYPE, 0);
    if (names == nullptr) return result;
    for (const char** name = names; *name != nullptr; ++name) {
        jack_port_t* port = jack_port_by_name(client_, *name);
        if (port == nullptr || jack_port_is_mine(client_, port) != 0) continue;
        const int flags = jack_port_flags(port);
        if ((flags & JackPortIsInput) != 0) {
            result.push_back(std::string(kOutPrefix) + *name);
        } else if ((flags & JackPortIsOutput) != 0) {
            result.push_back(std::string(kInPrefix) + *name);
        }
    }
    jack_free(static_cast<void*>(names));
    return result;
}

void JackRouter::setInputSink(MidiInputSink* sink) {
    sink_.store(sink);
}

jack_port_t* JackRouter::registerLink(const std::string& name, unsigned long flags) {
    return jack_port_register(client_, name.c_str(), JACK_DEFAULT_MIDI_TYPE, flags, 0);
}

// Whatever the port was linked to is closed before the new name is looked at, so a failed open
// leaves the port closed. Only an invalid port number changes nothing.
bool JackRouter::openOutput(int port, std::string_view cluster) {
    if (!validPort(port)) return false;
    closeOutput(port);
    if (!cluster.starts_with(kOutPrefix)) return false;
    const std::string endpoint(cluster.substr(kOutPrefix.size()));
    jack_port_t* target = jack_port_by_name(client_, endpoint.c_str());
    if (target == nullptr || jack_port_is_mine(client_, target) != 0 || !isMidi(target) ||
        (jack_port_flags(target) & JackPortIsInput) == 0) {
        return false;
    }
    jack_port_t* ours = registerLink(linkName(port, "out"), JackPortIsOutput);
    if (ours == nullptr) return false;
    // jack_connect takes the source first: here our port, in openInput the other client's.
    if (jack_connect(client_, jack_port_name(ours), endpoint.c_str()) != 0) {
        jack_port_unregister(client_, ours);
        return false;
    }
    OutputLink& link = *outputs_[static_cast<std::size_t>(port)];
    // The generation goes up before `open` is set, so a sender that sees the link open stamps its
    // message with the new number. Messages left from an earlier opening keep the old one, and
    // processOutput discards them.
    link.generation.fetch_add(1);
    link.port.store(ours);
    link.open.store(true);
    return true;
}

// Clearing `open` first turns new senders away. What is still queued stays there, since the
// callback skips a link without a port, and is discarded after the next opening. Closing a closed
// port does nothing.
void JackRouter::closeOutput(int port) {
    if (!validPort(port)) return;
    OutputLink& link = *outputs_[static_cast<std::size_t>(port)];
    link.open.store(false);
    jack_port_t* ours = link.port.load();
    if (ours == nullptr) return;
    // Disconnected first, so that a period the callback leaves unwritten
    // reaches nobody.
    jack_port_disconnect(client_, ours);
    link.port.store(nullptr);
    // One finished cycle is enough: it may be the one that had already loaded the old pointer, and
    // later ones load null. The deadline keeps a stalled server from holding the caller.
    waitCycles(1, std::chrono::steady_clock::now() + kCloseWait);
    jack_port_unregister(client_, ours);
}

bool JackRouter::outputOpen(int port) const {
    return validPort(port) && outputs_[static_cast<std::size_t>(port)]->open.load();
}

bool JackRouter::openInput(int port, std::string_view cluster) {
    if (!validPort(port)) return false;
    closeInput(port);
    if (!cluster.starts_with(kInPrefix)) return false;
    const std::string endpoint(cluster.substr(kInPrefix.size()));
    jack_port_t* source = jack_port_by_name(client_, endpoint.c_str());
    if (source == nullptr || jack_port_is_mine(client_, source) != 0 || !isMidi(source) ||
        (jack_port_flags(source) & JackPortIsOutput) == 0) {
        return false;
    }
    jack_port_t* ours = registerLink(linkName(port, "in"), JackPortIsInput);
    if (ours == nullptr) return false;
    if (jack_connect(client_, endpoint.c_str(), jack_port_name(ours)) != 0) {
        jack_port_unregister(client_, ours);
        return false;
    }
    inputs_[static_cast<std::size_t>(port)].port.store(ours);
    return true;
}

// The exchange takes the port away from the callback and tells whether there was one. The wait
// then lets a cycle that had already loaded the pointer finish before the port is unregistered.
void JackRouter::closeInput(int port) {
    if (!validPort(port)) return;
    InputLink& link = inputs_[static_cast<std::size_t>(port)];
    jack_port_t* ours = link.port.exchange(nullptr);
    if (ours == nullptr) return;
    waitCycles(1, std::chrono::steady_clock::now() + kCloseWait);
    jack_port_unregister(client_, ours);
}

bool JackRouter::inputOpen(int port) const {
    return validPort(port) && inputs_[static_cast<std::size_t>(port)].port.load() != nullptr;
}

// False means the message was not taken. A bad port, an empty message or a closed link is not
// counted; a full queue or ring, or a message too long for the ring, adds to refused_. For
// kSendNow the flag carries the meaning and the due time is stored as 0.
bool JackRouter::send(int port, ClockTime due, std::span<const std::uint8_t> message) {
    if (!validPort(port) || message.empty()) return false;
    OutputLink& link = *outputs_[static_cast<std::size_t>(port)];
    if (!link.open.load(std::memory_order_acquire)) return false;
    const std::uint32_t generation = link.generation.load(std::memory_order_acquire);
    const bool now = due == kSendNow;
    const std::int64_t dueNs = now ? 0 : due.count();
    bool queued = false;
    if (message.size() <= OutputSchedule::kShortBytes) {
        QueuedShort item{dueNs,
                         generation,
                         static_cast<std::uint8_t>(now ? 1 : 0),
                         static_cast<std::uint8_t>(message.size()),
                         {}};
        std::memcpy(item.bytes.data(), message.data(), message.size());
        queued = link.queue.push(item);
    } else {
        // Long senders share the link's longRecord as a work buffer, so the lock covers both
        // filling and pushing it. The callback does not take this lock.
        const std::lock_guard lock(link.longSenders);
        // The due time uses part of the record: with a maxMessage of 4096, the longest payload is
        // 4088 bytes.
        if (message.size() <= link.longMessages.maxMessage() - kDueBytes) {
            std::vector<std::uint8_t>& record = link.longRecord;
            record.resize(kDueBytes + message.size());
            std::memcpy(record.data(), &dueNs, kDueBytes);
            std::memcpy(record.data() + kDueBytes, message.data(), message.size());
            queued = link.longMessages.push({0, generation, now}, record);
        }
    }
    if (!queued) refused_.fetch_add(1, std::memory_order_relaxed);
    return queued;
}

// Waits until `count` more callbacks have finished: called at cycle 100 with 2, it returns true
// once cycles_ reaches 102. It polls, so the realtime thread never has to wake anyone. False means
// the deadline passed or the server is gone, when the count would no longer move.
bool JackRouter::waitCycles(std::uint64_t count,
                            std::chrono::steady_clock::time_point deadline) const {
    const std::uint64_t target = cycles_.load() + count;
    while (cycles_.load() < target) {
        if (serverGone_.load() || std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

// `pending` covers messages that have left the queue for the schedule but are not yet due. Closed
// links are skipped because the callback doesn't empty them, and their leftovers would keep drain
// waiting.
bool JackRouter::outputsIdle() const {
    for (const auto& link : outputs_) {
        if (!link->open.load()) continue;
        if (!link->queue.empty() || !link->longMessages.empty() || link->pending.load() != 0) {
            return false;
        }
    }
    return true;
}

// One deadline covers all the waits together. The caller isn't told when it runs out, and messages
// other threads send meanwhile can prolong the wait up to it.
void JackRouter::drain(ClockDuration timeout) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(timeout);
    // Two cycles: the second began after this call, so it saw everything
    // sent before it.
    if (!waitCycles(2, deadline)) return;
    while (!outputsIdle()) {
        if (!waitCycles(1, deadline)) return;
    }
    // The period that took the last message has reached the other clients.
    waitCycles(1, deadline);
}

// The output delay is kept in whole periods, so it follows the period: 2 periods of 256 frames
// make 512 frames, about 10.7 ms at 48000.
void JackRouter::setPeriod(jack_nframes_t frames) noexcept {
    periodFrames_.store(frames);
    delayFrames_.store(frames * static_cast<std::uint32_t>(options_.outputDelayPeriods));
}

int JackRouter::processThunk(jack_nframes_t frames, void* self) {
    static_cast<JackRouter*>(self)->process(frames);
    return 0;
}

// Several xruns before the next period are each counted but leave one flag, so that period reports
// a single xrun to the frame clock.
int JackRouter::xrunThunk(void* self) {
    auto* router = static_cast<JackRouter*>(self);
    router->xruns_.fetch_add(1, std::memory_order_relaxed);
    // The frames may have moved against the clock: the callback looks.
    router->xrunSeen_.store(true, std::memory_order_release);
    return 0;
}

// A call that repeats the current size is neither counted nor applied.
int JackRouter::bufferSizeThunk(jack_nframes_t frames, void* self) {
    auto* router = static_cast<JackRouter*>(self);
    if (frames != router->periodFrames_.load()) {
        router->bufferSizeChanges_.fetch_add(1, std::memory_order_relaxed);
        router->setPeriod(frames);
    }
    return 0;
}

// Only sets a flag, as little may be done in this callback; waitCycles reads it to stop waiting
// early.
void JackRouter::shutdownThunk(void* self) {
    static_cast<JackRouter*>(self)->serverGone_.store(true);
}

void JackRouter::observeCycle(std::uint32_t start, jack_nframes_t frames,
                              std::int64_t entered) noexcept {
    // The exchange clears the flag as it reads it, so an xrun is handed on for one period only.
    frameTime_.observe(start, frames, entered, xrunSeen_.exchange(false, std::memory_order_acq_rel));
    timeClock_.publish(frameTime_.clockLine());
    const FrameClock& line = frameTime_.frameClock();
    frameRate_.store(line.mapping().framesPerNs * 1e9, std::memory_order_relaxed);
    frameClockLocks_.store(line.locks(), std::memory_order_relaxed);
}

void JackRouter::process(jack_nframes_t frames) noexcept {
    // First: the later in the callback, the further from the period's start.
    // On the base clock: the line from it to the frames is what is learnt.
    const std::int64_t entered = clock_.now().count();
    const std::uint32_t start = jack_last_frame_time(client_);
    // A period should start where the last one ended. If 512 was expected and 1024 comes with 256
    // frames, ahead is 512 and two periods were skipped; a start before the expected one counts as
    // a repeat. The signed difference keeps this right across the counter's wrap. The first period
    // has nothing to compare with.
    if (started_ && start != nextStart_) {
        const auto ahead = static_cast<std::int32_t>(start - nextStart_);
        if (ahead > 0) {
            periodsSkipped_.fetch_add(static_cast<std::uint64_t>(ahead) / frames,
                                      std::memory_order_relaxed);
        } else {
            periodsRepeated_.fetch_add(1, std::memory_order_relaxed);
        }
    }
    started_ = true;
    nextStart_ = start + frames;
    observeCycle(start, frames, entered);
    const FrameMapping& line = frameTime_.periodMapping();
    // Only output is shifted: a message due now lands the delay later, which leaves time for it to
    // reach the callback. The delay is read once, so the links share one mapping for the period.
    const FrameMapping mapping = line.shifted(delayFrames_.load(std::memory_order_relaxed));
    for (auto& link : outputs_)
        processOutput(*link, start, frames, mapping);
    if (sink_.load() != nullptr) {
        for (int i = 0; i < kRouterPorts; ++i) {
            jack_port_t* port = inputs_[static_cast<std::size_t>(i)].port.load();
            if (port != nullptr) processInput(i, port, start, frames, line);
        }
    }
    // Counted last, so a finished cycle means that the ports it loaded are no longer in use.
    cycles_.fetch_add(1);
}

void JackRouter::processOutput(OutputLink& link, std::uint32_t start, jack_nframes_t frames,
                               const FrameMapping& mapping) noexcept {
    jack_port_t* port = link.port.load();
    if (port == nullptr) return;
    void* buffer = jack_port_get_buffer(port, frames);
    // JACK wants the buffer cleared in each cycle before events are written, also when there is
    // nothing to send.
    jack_midi_clear_buffer(buffer);

    const std::uint32_t generation = link.generation.load(std::memory_order_acquire);
    // The schedule belongs to the callback, so a reopened link's old messages are cleared here and
    // not in openOutput.
    if (generation != link.scheduledGeneration) {
        link.schedule.clear();
        link.scheduledGeneration = generation;
    }
    OutputSchedule& schedule = link.schedule;
    schedule.beginPeriod(start, frames, mapping);

    // Bounded, so producers that never stop can't keep the callback here.
    QueuedShort item{};
    for (std::size_t budget = link.queue.capacity(); budget > 0 && link.queue.pop(item); --budget) {
        if (item.generation != generation) continue;
        if (!schedule.offerShort(item.due, item.now != 0, {item.bytes.data(), item.size})) {
            droppedFull_.fetch_add(1, std::memory_order_relaxed);
        }
    }

    // Long messages leave in the order they were sent: the oldest not yet
    // due holds back the ones behind it.
    std::uint64_t position = link.longMessages.oldest();
    std::uint64_t released = position;
    SysExRing::Record record;
    // `released` moves only past records that were placed or belong to an older generation. If the
    // second of three is not yet due, the loop stops there, and the next period starts again from
    // that second one. The due time is copied out with memcpy because the bytes need not be
    // aligned for an integer.
    while (link.longMessages.next(position, record)) {
        std::int64_t due = 0;
        std::memcpy(&due, record.bytes.data(), kDueBytes);
        if (record.stamp.generation == generation &&
            !schedule.placeLong(due, record.stamp.now, record.bytes.subspan(kDueBytes))) {
            break;
        }
        released = position;
    }

    for (const OutputSchedule::Placed& message : schedule.finishPeriod()) {
        if (message.lateness < 0) sentLate_.fetch_add(1, std::memory_order_relaxed);
        const std::span<const std::uint8_t> bytes = message.bytes();
        // The maximum event size is the room left in this period's buffer, so it shrinks with each
        // write. A message that doesn't fit is dropped and counted, not kept for the next period.
        if (bytes.size() > jack_midi_max_event_size(buffer) ||
            jack_midi_event_write(buffer, message.offset, bytes.data(), bytes.size()) != 0) {
            droppedTooLarge_.fetch_add(1, std::memory_order_relaxed);
        }
    }
    // The ring space is given back only after the writes: the schedule was handed views into the
    // ring, and senders may overwrite what is released.
    link.longMessages.releaseUpTo(released);
    link.pending.store(schedule.pendingCount());
}

// event.time counts frames from the period's start, so at 48000 an event at 48 arrived 1 ms after
// it. The bytes lie in JACK's buffer and last only for this cycle: the sink must use or copy them
// before it returns, and without blocking, as it runs in the realtime callback.
void JackRouter::processInput(int index, jack_port_t* port, std::uint32_t start,
                              jack_nframes_t frames, const FrameMapping& mapping) noexcept {
    MidiInputSink* sink = sink_.load();
    void* buffer = jack_port_get_buffer(port, frames);
    const std::uint32_t count = jack_midi_get_event_count(buffer);
    for (std::uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event{};
        if (jack_midi_event_get(&event, buffer, i) != 0 || event.size == 0) continue;
        // On the same line as the output: what was recorded plays back where it came in.
        const ClockTime arrival(mapping.timeOf(start + event.time));
        sink->midiArrived(index, arrival, {event.buffer, event.size});
    }
}

}  // namespace trelvo
