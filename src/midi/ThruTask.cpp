#include "midi/ThruTask.h"

#include <poll.h>
#include <pthread.h>
#include <sched.h>

#include <array>
#include <mutex>
#include <span>
#include <string>
#include <system_error>

#include "midi/MidiNode.h"
#include "midi/PlayerThread.h"
#include "model/ChannelMessages.h"
#include "platform/thread/WorkerThread.h"
#include "project/Project.h"

namespace trelvo {

namespace {

constexpr std::uint8_t kSysExStatus = 0xF0;
// While recording the player takes the input, and a message it left at the
// end of a take raises no new arrival: the thread looks again this often.
constexpr int kRecordingPollMilliseconds = 20;

bool forwards(PlayState state) {
    return state == PlayState::Stopped || state == PlayState::Playing;
}

}  // namespace

ThruTask::ThruTask(Project& project, MidiNode& node) : project_(project), node_(node) {}

ThruTask::~ThruTask() {
    quit();
}

bool ThruTask::start(int priority) {
    if (thread_.joinable()) return true;
    // Without its wake-up it could not be told to end.
    if (!wake_.valid()) return false;
    quit_.store(false, std::memory_order_release);
    try {
        thread_ = std::thread([this, priority] { run(priority); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void ThruTask::quit() {
    if (!thread_.joinable()) return;
    quit_.store(true, std::memory_order_release);
    wake_.raise();
    thread_.join();
}

bool ThruTask::ending() const {
    return quit_.load(std::memory_order_acquire) ||
           project_.playState.load(std::memory_order_acquire) == PlayState::Quitting;
}

void ThruTask::run(int priority) {
    becomeWorkerThread(kThruThreadName, priority);
    while (!ending()) {
        if (forwards(project_.playState.load(std::memory_order_acquire))) {
            const std::lock_guard turn(node_.consumerLock());
            forwardInput();
        }
        waitForInput();
    }
}

// The signals are cleared after the wait and before the queue is looked at,
// so an arrival after the look raises them again.
void ThruTask::waitForInput() {
    std::array<pollfd, 2> watch{{{wake_.fd(), POLLIN, 0}, {node_.arrivalSignal().fd(), POLLIN, 0}}};
    const bool recording =
        project_.playState.load(std::memory_order_acquire) == PlayState::Recording;
    ::poll(watch.data(), watch.size(), recording ? kRecordingPollMilliseconds : -1);
    wake_.clear();
    node_.arrivalSignal().clear();
}

std::size_t ThruTask::forwardInput() {
    MidiReceiveQueue& queue = node_.receiveQueue();
    std::size_t taken = 0;
    // The play state is looked at before every message, so that a start of
    // recording hands the queue to the player at once.
    while (forwards(project_.playState.load(std::memory_order_acquire))) {
        const std::optional<ReceivedMessage> message = queue.pop();
        if (!message) break;
        ++taken;
        const std::uint8_t status = message->status();
        if (isChannelStatus(status)) {
            forwardChannelMessage(status, message->bytes[1], message->bytes[2]);
        } else if (status == kSysExStatus) {
            receiveSysEx(node_.waitingSysExLength());
        }
        // Real-time (0xF8 and above), the other system messages and stray
        // data bytes go nowhere.
    }
    return taken;
}

void ThruTask::forwardChannelMessage(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    const int activeTrack = project_.activeTrack;
    if (activeTrack < 0 || activeTrack >= kMaxTracks) return;
    const Track& track = project_.track(activeTrack);
    const int port = track.port.load();
    if (port >= kOutputPorts || project_.ports.output(port).thru.load() == 0 ||
        !project_.midiOutput().linked(port)) {
        return;
    }
    if (track.hasFixedChannel())
        status = static_cast<std::uint8_t>((status & 0xF0) | track.channel.load());
    if ((status & 0xF0) == 0xB0)
        data1 = static_cast<std::uint8_t>(project_.transformers.mapController(data1));
    // At once rather than at the arrival's time: a due time in the past would
    // go out with the backend's output delay, more than a period late.
    project_.midiOutput().sendShortAt(port, kSendNow, status, data1, data2);
}

// The library only queues what arrives; the application thread takes it into
// the current group, so the lists are changed there alone.
void ThruTask::receiveSysEx(std::size_t length) {
    SysExLibrary& library = project_.sysex;
    if (!library.recordSysEx() || length == 0) {
        node_.skipSysEx();
        return;
    }
    if (length > sysexCapacity_) {
        sysexBytes_ = tryAllocateBytes(length);
        sysexCapacity_ = sysexBytes_ ? length : 0;
    }
    if (!sysexBytes_) {
        // No copy to be had: the library never sees the message.
        node_.skipSysEx();
        return;
    }
    const std::span buffer(reinterpret_cast<std::uint8_t*>(sysexBytes_.get()), sysexCapacity_);
    const std::size_t copied = node_.takeSysEx(buffer);
    if (copied == 0 || !library.receiveSysEx(buffer.first(copied))) return;
    sysexReceived_.store(true, std::memory_order_release);
    sysexSignal_.raise();
}

}  // namespace trelvo
