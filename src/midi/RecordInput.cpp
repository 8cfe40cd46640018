#include "midi/RecordInput.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <mutex>

#include "midi/MidiNode.h"
#include "midi/PlayerClock.h"
#include "model/AppendEvent.h"
#include "model/ChannelMessages.h"
#include "model/EventList.h"
#include "project/Project.h"

namespace trelvo {

namespace {

constexpr std::int16_t kLastSlot = kEventsPerBlock - 1;
constexpr std::uint8_t kSysExStatus = 0xF0;

Tick clampTick(std::int64_t value) {
    return static_cast<Tick>(std::clamp<std::int64_t>(value, std::numeric_limits<Tick>::min(),
                                                      std::numeric_limits<Tick>::max()));
}

// The channel a message lands on at the track: its fixed one, else its own.
int channelAt(const Track& track, std::uint8_t status) {
    return track.hasFixedChannel() ? track.channel.load() : status & 0x0F;
}

}  // namespace

RecordInput::RecordInput(Project& project, MidiNode& node, int track)
    : project_(project), node_(node), track_(track) {
    // The play cursor of the record track is the append cursor during the
    // take; since the pending sequence was last appended to, a play may have
    // moved it into the track's list.
    if (const Sequence* pending = project_.row(track_).pendingSequence; pending != nullptr) {
        EventSlot end = findEndOfList(pending->events);
        end.slot = std::min(end.slot, kLastSlot);
        project_.track(track_).playCursor = end;
    }
}

bool RecordInput::recordInput(const PlayerClock& clock) {
    const std::unique_lock turn(node_.consumerLock(), std::try_to_lock);
    if (!turn.owns_lock()) return false;
    MidiReceiveQueue& queue = node_.receiveQueue();
    const int port = project_.track(track_).port.load();
    const Tick latency =
        port < kOutputPorts ? clock.latencyTicks(project_.ports.output(port).latency.load()) : 0;

    bool stored = false;
    // At most a queue's worth per pass, so that a flood cannot hold the
    // player here; the rest keeps its arrival times for the next pass.
    for (std::size_t taken = 0; taken < queue.capacity(); ++taken) {
        const std::optional<ReceivedMessage> message = queue.pop();
        if (!message) break;
        const std::uint8_t status = message->status();
        if (!isChannelStatus(status)) {
            // Its bytes must leave the buffer with it, or the next SysEx
            // would be taken for this one's.
            if (status == kSysExStatus) node_.skipSysEx();
            continue;
        }
        std::uint8_t data1 = message->bytes[1];
        if ((status & 0xF0) == 0xB0)
            data1 = static_cast<std::uint8_t>(project_.transformers.mapController(data1));
        const Tick position = clampTick(std::int64_t{clock.positionAt(message->arrival)} + latency);
        const int failure = storeResultText(
            storeEvent(project_, track_, position, status, data1, message->bytes[2]));
        if (failure != kNoRecordFailure && failure_ == kNoRecordFailure) failure_ = failure;
        stored = stored || failure == kNoRecordFailure;
        echo(status, data1, message->bytes[2]);
    }
    return stored;
}

int RecordInput::takeFailure() {
    const int failure = failure_;
    failure_ = kNoRecordFailure;
    return failure;
}

// Straight away, as the thru task forwards: the musician hears the echo as
// soon as the next pass takes the message. The port's thru switch is not
// asked; the echoed notes are marked so that the end of the take silences
// the keys still held.
void RecordInput::echo(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    const Track& track = project_.track(track_);
    const int port = track.port.load();
    if (port >= kOutputPorts || !project_.midiOutput().linked(port)) return;
    const int channel = channelAt(track, status);
    const auto out = static_cast<std::uint8_t>((status & 0xF0) | channel);
    project_.midiOutput().sendShortAt(port, kSendNow, out, data1, data2);
    const int kind = status & 0xF0;
    if (kind != 0x90 && kind != 0x80) return;
    const std::uint8_t velocity = kind == 0x90 ? data2 : 0;
    project_.ports.noteState(port, channel)
        .keys[static_cast<std::size_t>(data1 & 0x7F)]
        .store(velocity, std::memory_order_relaxed);
}

}  // namespace trelvo
