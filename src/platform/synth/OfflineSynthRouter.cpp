/*
 * Stamps each message with the frame its due time falls on and queues it in the synth core.
 */
#include "platform/synth/OfflineSynthRouter.h"

#include <cmath>

#include "platform/midi/SynthCluster.h"

namespace trelvo {

namespace {

bool validPort(int port) {
    return port >= 0 && port < kRouterPorts;
}

}  // namespace

std::vector<std::string> OfflineSynthRouter::clusters() {
    return {std::string(kSynthCluster)};
}

bool OfflineSynthRouter::openOutput(int port, std::string_view cluster) {
    if (!validPort(port)) return false;
    // Storing the comparison means an unknown cluster also closes a port that was open.
    open_[static_cast<std::size_t>(port)] = cluster == kSynthCluster;
    return open_[static_cast<std::size_t>(port)];
}

void OfflineSynthRouter::closeOutput(int port) {
    if (validPort(port)) open_[static_cast<std::size_t>(port)] = false;
}

bool OfflineSynthRouter::outputOpen(int port) const {
    return validPort(port) && open_[static_cast<std::size_t>(port)];
}

// At 48000 frames a second, 10.01 ms is 480.48 frames and gives frame 480.
std::int64_t OfflineSynthRouter::frameAt(ClockTime time) const {
    const double seconds = std::chrono::duration<double>(time).count();
    return std::llround(seconds * core_.sampleRate());
}

bool OfflineSynthRouter::send(int port, ClockTime due, std::span<const std::uint8_t> message) {
    // A port past the core's channel blocks can be opened but not sent to: with one block, only
    // port 0 gets through.
    if (!outputOpen(port) || port >= core_.channelBlocks()) return false;
    SynthMessage stamped;
    if (!stamped.assign(message)) return false;
    stamped.channelBlock = static_cast<std::uint8_t>(port);
    // kSendNow is the clock's minimum value, so it has to be replaced by the present time before
    // the conversion.
    stamped.frame = frameAt(due == kSendNow ? clock_.now() : due);
    return core_.push(stamped);
}

}  // namespace trelvo
