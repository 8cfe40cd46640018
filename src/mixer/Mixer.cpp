/*
 * Holds the volume, panorama, knob, mute and meter state of each port and channel, and builds the
 * strip list from the tracks in use. What the player sends arrives through noteLevel and
 * controllerSent, which write relaxed atomics; controllerSent also flags the parts that differ.
 * decayLevels lowers the meters from the application thread, so both sides of the meter use
 * compare-exchange loops. Decay and unmuting reach channels through the strip list, so they cover
 * just the pairs the last rebuildStrips found.
 */
#include "mixer/Mixer.h"

#include <algorithm>

namespace trelvo {

namespace {

bool validPair(int port, int channel) {
    return port >= 0 && port < kOutputPorts && channel >= 0 && channel < kMixerChannels;
}

bool isDataByte(int value) {
    return value >= 0 && value <= 127;
}

// Stores a value the player sent when it differs; true when it did.
bool storeIfDifferent(std::atomic<std::int8_t>& field, int value) {
    // An equal value returns false, so a repeated control change flags no redraw.
    if (field.load(std::memory_order_relaxed) == value) return false;
    field.store(static_cast<std::int8_t>(value), std::memory_order_relaxed);
    return true;
}

}  // namespace

void MixerChannel::resetToDefaults() {
    for (std::size_t k = 0; k < kMixerKnobs; ++k) {
        knobControllers[k].store(kDefaultKnobControllers[k], std::memory_order_relaxed);
        knobValues[k].store(0, std::memory_order_relaxed);
    }
    panorama.store(kCentrePanorama, std::memory_order_relaxed);
    volume.store(kDefaultVolume, std::memory_order_relaxed);
    mute.store(0, std::memory_order_relaxed);
    level.store(0, std::memory_order_relaxed);
    changedParts.store(0, std::memory_order_relaxed);
    changed.store(0, std::memory_order_relaxed);
}

void Mixer::resetMixer() {
    for (auto& port : channels_)
        for (MixerChannel& c : port)
            c.resetToDefaults();
}

void Mixer::rebuildStrips(std::span<const Track> tracksInUse) {
    std::array<std::array<bool, kMixerChannels>, kOutputPorts> used{};
    // The old entries must go first: the search below takes the first free one, and stale tracks
    // would still occupy it.
    for (auto& port : channels_)
        for (MixerChannel& c : port)
            c.tracks.fill(kNoTrack);
    for (std::size_t t = 0; t < tracksInUse.size(); ++t) {
        const int port = tracksInUse[t].port;
        const int channel = tracksInUse[t].channel;
        if (!validPair(port, channel)) continue;
        used[static_cast<std::size_t>(port)][static_cast<std::size_t>(channel)] = true;
        auto& tracks = this->channel(port, channel).tracks;
        // A fourth track on the same pair is not listed.
        const auto freeEntry = std::find(tracks.begin(), tracks.end(), kNoTrack);
        if (freeEntry != tracks.end()) *freeEntry = static_cast<std::int16_t>(t);
    }
    stripCount_ = 0;
    // Scanning pairs instead of tracks gives one strip per pair, however many tracks share it,
    // sorted by port then channel. The list can't overflow, as kMaxStrips is the number of pairs.
    for (int port = 0; port < kOutputPorts; ++port) {
        for (int channel = 0; channel < kMixerChannels; ++channel) {
            if (!used[static_cast<std::size_t>(port)][static_cast<std::size_t>(channel)]) continue;
            strips_[static_cast<std::size_t>(stripCount_++)] = {static_cast<std::uint8_t>(port),
                                                                static_cast<std::uint8_t>(channel)};
        }
    }
}

void Mixer::noteLevel(int port, int channel, int velocity) {
    if (!validPair(port, channel)) return;
    MixerChannel& c = this->channel(port, channel);
    // Truncates toward zero; a volume a damaged file left out of range must
    // not push the meter past its scale.
    const int n = std::min(velocity * c.volume.load(std::memory_order_relaxed) / 128, 127);
    // Velocity 100 at volume 100 gives 78; a meter already at 90 then stays where it is.
    std::int8_t current = c.level.load(std::memory_order_relaxed);
    // The application lowers the level at the same time (decayLevels): retry
    // until the rise lands on the value it was decided against.
    while (current < n && !c.level.compare_exchange_weak(current, static_cast<std::int8_t>(n),
                                                         std::memory_order_relaxed)) {
    }
}

void Mixer::decayLevels(int amount) {
    if (amount <= 0) return;
    for (int s = 0; s < stripCount_; ++s) {
        std::atomic<std::int8_t>& level = stripChannel(s).level;
        // A level of 5 with an amount of 8 stops at 0. A failed exchange reloads current, so the
        // next try subtracts from the level actually there.
        std::int8_t current = level.load(std::memory_order_relaxed);
        // A note may raise the level meanwhile; then fall from the new value.
        while (current > 0 && !level.compare_exchange_weak(
                                  current, static_cast<std::int8_t>(std::max(current - amount, 0)),
                                  std::memory_order_relaxed)) {
        }
    }
}

void Mixer::controllerSent(int port, int channel, int controller, int value) {
    // Bytes outside 0..127 are no control change an instrument could take.
    if (!validPair(port, channel) || !isDataByte(controller) || !isDataByte(value)) return;
    MixerChannel& c = this->channel(port, channel);
    std::uint8_t parts = 0;
    // The checks are independent: one control change can set the volume and several knobs assigned
    // to controller 7.
    if (controller == kVolumeController && storeIfDifferent(c.volume, value))
        parts |= kChangedVolume;
    if (controller == kPanoramaController && storeIfDifferent(c.panorama, value))
        parts |= kChangedPanorama;
    for (int k = 0; k < kMixerKnobs; ++k) {
        const auto knob = static_cast<std::size_t>(k);
        // The controller is at most 127 here, so a knob holding kNoController (255) never matches.
        if (c.knobControllers[knob].load(std::memory_order_relaxed) != controller) continue;
        if (storeIfDifferent(c.knobValues[knob], value)) parts |= changedKnob(k);
    }
    // Comes after the value stores, so the release in markChanged publishes them to the thread
    // that takes the flag.
    if (parts != 0) c.markChanged(parts);
}

void Mixer::setKnobController(int strip, int knob, int controller) {
    if (!hasStrip(strip) || knob < 0 || knob >= kMixerKnobs) return;
    // A controller of 200 or -1 is stored as 255, so the field ends up with either a real
    // controller number or kNoController.
    const auto number =
        isController(controller) ? static_cast<std::uint8_t>(controller) : kNoController;
    stripChannel(strip).knobControllers[static_cast<std::size_t>(knob)].store(
        number, std::memory_order_relaxed);
}

void Mixer::unmuteAllStrips() {
    for (int s = 0; s < stripCount_; ++s)
        stripChannel(s).mute.store(0, std::memory_order_relaxed);
}

}  // namespace trelvo
