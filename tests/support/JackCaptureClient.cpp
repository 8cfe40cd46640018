/*
 * Joins a running JACK server, records what reaches the input port and plays out queued messages.
 * JACK's process callback and the test's thread share preallocated tables without a lock: the
 * writer fills an entry first, then publishes it by storing a higher count with release order, and
 * the reader loads that count with acquire order. Entries below a published count are not written
 * again, so they can be copied while the callback runs.
 */
#include "support/JackCaptureClient.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <thread>

namespace trelvo {

// The tables get their full size here because the callback must not allocate. They don't wrap
// around, so each capacity is a total for the client's whole life.
JackCaptureClient::JackCaptureClient(std::size_t capacity, std::size_t cycleCapacity)
    : table_(capacity), outgoing_(capacity), cycles_(cycleCapacity) {}

std::unique_ptr<JackCaptureClient> JackCaptureClient::open(const std::string& name,
                                                           std::string& failure,
                                                           std::size_t capacity,
                                                           std::size_t cycleCapacity) {
    // Owned from the start, so that each early return below runs the destructor, which closes
    // whatever was opened.
    std::unique_ptr<JackCaptureClient> capture(new JackCaptureClient(capacity, cycleCapacity));
    jack_status_t status{};
    // With these options the open fails when no server runs or the name is taken, instead of
    // starting a server or picking another name.
    capture->client_ =
        jack_client_open(name.c_str(), JackOptions(JackNoStartServer | JackUseExactName), &status);
    if (capture->client_ == nullptr) {
        failure = "could not open JACK client " + name + " (status " +
                  std::to_string(static_cast<int>(status)) + ")";
        return nullptr;
    }
    const unsigned long physical = JackPortIsPhysical | JackPortIsTerminal;
    capture->in_ = jack_port_register(capture->client_, "in", JACK_DEFAULT_MIDI_TYPE,
                                      JackPortIsInput | physical, 0);
    capture->out_ = jack_port_register(capture->client_, "out", JACK_DEFAULT_MIDI_TYPE,
                                       JackPortIsOutput | physical, 0);
    // Both callbacks are set before activation, since JACK takes them only from an inactive client
    // and may run them as soon as it is active.
    if (capture->in_ == nullptr || capture->out_ == nullptr ||
        jack_set_process_callback(capture->client_, &processThunk, capture.get()) != 0 ||
        jack_set_xrun_callback(capture->client_, &xrunThunk, capture.get()) != 0 ||
        jack_activate(capture->client_) != 0) {
        failure = "could not set up JACK client " + name;
        return nullptr;
    }
    return capture;
}

JackCaptureClient::~JackCaptureClient() {
    // Null when open() could not join a server; there is nothing to close then.
    if (client_ == nullptr) return;
    jack_deactivate(client_);
    jack_client_close(client_);
}

std::string JackCaptureClient::inputPort() const {
    return jack_port_name(in_);
}
std::string JackCaptureClient::outputPort() const {
    return jack_port_name(out_);
}

std::vector<JackCaptureClient::Received> JackCaptureClient::received() const {
    const std::size_t count = receivedCount();
    return {table_.begin(), table_.begin() + static_cast<std::ptrdiff_t>(count)};
}

bool JackCaptureClient::waitForCount(std::size_t count, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The count is checked before the deadline, so messages already there succeed even with a zero
    // timeout.
    while (receivedCount() < count) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool JackCaptureClient::sendAt(jack_nframes_t frame, std::span<const std::uint8_t> bytes) {
    const std::size_t index = queued_.load(std::memory_order_relaxed);
    // Refuses a message when the queue's lifetime capacity is used up or when it is longer than
    // kKeptBytes; a message is never sent cut short.
    if (index == outgoing_.size() || bytes.size() > kKeptBytes) return false;
    Outgoing& out = outgoing_[index];
    out.frame = frame;
    out.size = bytes.size();
    std::copy(bytes.begin(), bytes.end(), out.bytes.begin());
    queued_.store(index + 1, std::memory_order_release);
    return true;
}

std::vector<JackCaptureClient::Cycle> JackCaptureClient::cycles() const {
    const std::size_t count = cycleCount_.load(std::memory_order_acquire);
    return {cycles_.begin(), cycles_.begin() + static_cast<std::ptrdiff_t>(count)};
}

jack_nframes_t JackCaptureClient::sampleRate() const {
    return jack_get_sample_rate(client_);
}
jack_nframes_t JackCaptureClient::periodFrames() const {
    return jack_get_buffer_size(client_);
}
jack_nframes_t JackCaptureClient::frameNow() const {
    return jack_frame_time(client_);
}

bool JackCaptureClient::setPeriodFrames(jack_nframes_t frames) {
    return jack_set_buffer_size(client_, frames) == 0;
}

bool JackCaptureClient::connectOutputTo(const std::string& port) {
    return jack_connect(client_, jack_port_name(out_), port.c_str()) == 0;
}

bool JackCaptureClient::portExists(const std::string& name) const {
    return jack_port_by_name(client_, name.c_str()) != nullptr;
}

jack_nframes_t JackCaptureClient::frameOfTime(jack_time_t time) const {
    return jack_time_to_frames(client_, time);
}

jack_time_t JackCaptureClient::timeOfFrame(jack_nframes_t frame) const {
    return jack_frames_to_time(client_, frame);
}

namespace {

// Reads JACK's clock between two readings of `clock` and compares it with their midpoint, which
// halves the error a delay between the reads can cause. With readings of 1000 and 1400 ns around a
// JACK time of 5 µs, the result is 5000 - 1200 = 3800 ns.
std::int64_t jackMinusClockNs(const Clock& clock) {
    const std::int64_t before = clock.now().count();
    const jack_time_t jack = jack_get_time();
    const std::int64_t after = clock.now().count();
    return static_cast<std::int64_t>(jack) * 1000 - (before + (after - before) / 2);
}

}  // namespace

jack_time_t JackCaptureClient::jackTimeOf(ClockTime time, const Clock& clock) {
    const std::int64_t ns = time.count() + jackMinusClockNs(clock);
    // Rounds to the nearest microsecond (1499 ns gives 1, 1500 gives 2). Times before JACK's zero
    // become 0, because jack_time_t is unsigned and would wrap.
    return ns <= 0 ? 0 : static_cast<jack_time_t>((ns + 500) / 1000);
}

ClockTime JackCaptureClient::clockTimeOf(jack_time_t time, const Clock& clock) {
    return ClockTime(static_cast<std::int64_t>(time) * 1000 - jackMinusClockNs(clock));
}

jack_nframes_t JackCaptureClient::frameOfClockTime(ClockTime time, const Clock& clock) const {
    return frameOfTime(jackTimeOf(time, clock));
}

int JackCaptureClient::processThunk(jack_nframes_t frames, void* self) {
    static_cast<JackCaptureClient*>(self)->process(frames);
    return 0;
}

int JackCaptureClient::xrunThunk(void* self) {
    static_cast<JackCaptureClient*>(self)->xruns_.fetch_add(1);
    return 0;
}

void JackCaptureClient::process(jack_nframes_t frames) noexcept {
    timespec wall{};
    clock_gettime(CLOCK_MONOTONIC, &wall);
    const jack_nframes_t start = jack_last_frame_time(client_);
    const std::int64_t stall = stallUs_.load(std::memory_order_acquire);
    // Once the table is full, further periods go unrecorded, but stalls, input and output carry
    // on.
    if (const std::size_t index = cycleCount_.load(std::memory_order_relaxed);
        index < cycles_.size()) {
        cycles_[index] = {start, frames, std::int64_t{wall.tv_sec} * 1'000'000'000 + wall.tv_nsec,
                          xruns_.load(std::memory_order_relaxed), stall > 0};
        cycleCount_.store(index + 1, std::memory_order_release);
    }
    if (stall > 0) {
        // On purpose: this client stands for one that misses its deadline.
        std::this_thread::sleep_for(std::chrono::microseconds(stall));
        // Cleared only after the sleep, so stallServed() doesn't turn true while the stall still
        // runs.
        stallUs_.store(0, std::memory_order_release);
    }

    void* input = jack_port_get_buffer(in_, frames);
    const std::uint32_t count = jack_midi_get_event_count(input);
    std::size_t stored = received_.load(std::memory_order_relaxed);
    // A full table ends the recording; later messages are dropped and earlier ones kept.
    for (std::uint32_t i = 0; i < count && stored < table_.size(); ++i) {
        jack_midi_event_t event{};
        if (jack_midi_event_get(&event, input, i) != 0) continue;
        Received& entry = table_[stored++];
        entry.frame = start + event.time;
        entry.offset = event.time;
        entry.size = event.size;
        // Copies at most kKeptBytes, while `size` above keeps the full length, so a longer message
        // can still be recognised.
        std::memcpy(entry.bytes.data(), event.buffer, std::min(event.size, kKeptBytes));
    }
    received_.store(stored, std::memory_order_release);

    void* output = jack_port_get_buffer(out_, frames);
    // JACK requires the output buffer to be cleared in every period before events are written,
    // even when nothing is due.
    jack_midi_clear_buffer(output);
    const std::size_t queued = queued_.load(std::memory_order_acquire);
    while (sent_ < queued) {
        const Outgoing& out = outgoing_[sent_];
        // The signed difference stays right when the 32-bit frame counter wraps. With start 1000
        // and 256 frames, a message for 1100 goes at offset 100, one for 990 is late (-10) and
        // goes at 0, and one for 1256 waits for the next period.
        const auto ahead = static_cast<std::int32_t>(out.frame - start);
        // Stopping at the first message not yet due relies on the queue being in frame order; an
        // earlier frame queued behind it would be held back too.
        if (ahead >= static_cast<std::int32_t>(frames)) break;
        const auto offset = static_cast<jack_nframes_t>(std::max(ahead, 0));
        jack_midi_event_write(output, offset, out.bytes.data(), out.size);
        ++sent_;
    }
}

}  // namespace trelvo
