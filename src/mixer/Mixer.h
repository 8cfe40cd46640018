#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

#include "model/PortTable.h"
#include "model/Track.h"

namespace trelvo {

inline constexpr int kMixerKnobs = 6;
inline constexpr int kMixerChannels = 16;
inline constexpr int kMaxStrips = kOutputPorts * kMixerChannels;
inline constexpr int kTracksPerStrip = 3;
inline constexpr std::uint8_t kNoController = 255;  // a knob without a controller
// What a new project's knobs control: reverb and chorus send on the first two.
inline constexpr std::array<std::uint8_t, kMixerKnobs> kDefaultKnobControllers{
    91, 93, kNoController, kNoController, kNoController, kNoController};
inline constexpr std::int16_t kNoTrack = -1;

inline constexpr std::uint8_t kVolumeController = 7;
inline constexpr std::uint8_t kPanoramaController = 10;

inline constexpr std::uint8_t kDefaultVolume = 100;
inline constexpr std::uint8_t kCentrePanorama = 64;

// Bits of a mixer channel's changed parts: which parts of its strip the
// window must redraw.
inline constexpr std::uint8_t kChangedVolume = 1u << 0;
inline constexpr std::uint8_t kChangedPanorama = 1u << 1;
constexpr std::uint8_t changedKnob(int knob) {
    return static_cast<std::uint8_t>(1u << (2 + knob));
}

// A knob's controller number names a control change only in 0..127; 255 and
// anything else a damaged file may bring count as no controller.
constexpr bool isController(int controller) {
    return controller >= 0 && controller <= 127;
}

// What a hardware desk holds for one port and channel. The player thread
// writes the values, the level and the changed bits while the application
// thread reads and changes them, so every field either side touches is atomic
// (relaxed: each field stands alone, except the changed flag, which publishes
// the parts and values stored before it).
struct MixerChannel {
    std::array<std::atomic<std::uint8_t>, kMixerKnobs> knobControllers{};
    std::array<std::atomic<std::int8_t>, kMixerKnobs> knobValues{};
    std::atomic<std::int8_t> panorama{};
    std::atomic<std::int8_t> volume{};
    std::atomic<std::uint16_t> mute{};  // the player sends nothing here while it is 1
    std::atomic<std::int8_t> level{};   // meter 0..127
    // Tracks that use this port and channel with a fixed channel; application
    // thread only (strip rebuilds and the window).
    std::array<std::int16_t, kTracksPerStrip> tracks{kNoTrack, kNoTrack, kNoTrack};
    std::atomic<std::uint16_t> changed{};
    std::atomic<std::uint8_t> changedParts{};

    MixerChannel() { resetToDefaults(); }
    MixerChannel(const MixerChannel&) = delete;
    MixerChannel& operator=(const MixerChannel&) = delete;

    // Application thread, player stopped (new project, before a load). The
    // track entries are the strip list's business and are kept.
    void resetToDefaults();

    bool knobHasController(int knob) const {
        return isController(knobControllers[static_cast<std::size_t>(knob)].load());
    }

    // Player thread: a value changed outside the window.
    void markChanged(std::uint8_t parts) {
        changedParts.fetch_or(parts, std::memory_order_relaxed);
        changed.store(1, std::memory_order_release);
    }
    // Application thread (the window's redraw): the parts changed since the
    // last call, cleared. A part the player marks meanwhile is not lost: it
    // comes with the next call.
    std::uint8_t takeChangedParts() {
        if (changed.exchange(0, std::memory_order_acquire) == 0) return 0;
        return changedParts.exchange(0, std::memory_order_relaxed);
    }
};

// A port and channel that has a strip in the window.
struct MixerStrip {
    std::uint8_t port = 0;
    std::uint8_t channel = 0;
    bool operator==(const MixerStrip&) const = default;
};

// The mixer channel of every output port and channel, and the strip list.
// Members touch only the mixer; the operations that also read the tracks,
// send or silence notes take the project (project/MixerCommands.h).
class Mixer {
public:
    Mixer() = default;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Out-of-range ports and channels are the caller's fault: check first
    // when the numbers come from outside.
    MixerChannel& channel(int port, int channel) {
        return channels_[static_cast<std::size_t>(port)][static_cast<std::size_t>(channel)];
    }
    const MixerChannel& channel(int port, int channel) const {
        return channels_[static_cast<std::size_t>(port)][static_cast<std::size_t>(channel)];
    }

    // Application thread.
    int stripCount() const { return stripCount_; }
    bool hasStrip(int strip) const { return strip >= 0 && strip < stripCount_; }
    MixerStrip strip(int strip) const { return strips_[static_cast<std::size_t>(strip)]; }
    MixerChannel& stripChannel(int strip) {
        const MixerStrip s = this->strip(strip);
        return channel(s.port, s.channel);
    }
    const MixerChannel& stripChannel(int strip) const {
        const MixerStrip s = this->strip(strip);
        return channel(s.port, s.channel);
    }

    // Application thread, player stopped (new project, project load): every
    // channel back to its defaults. The strip list follows the tracks and is
    // left alone.
    void resetMixer();

    // Application thread: the tracks of every channel and the strip list
    // from the tracks in use (index = track number), in port then channel
    // order. Tracks without a fixed channel get no strip.
    void rebuildStrips(std::span<const Track> tracksInUse);

    // Player thread, for every note-on it sends: the level rises to
    // velocity × volume / 128 and never falls here.
    void noteLevel(int port, int channel, int velocity);
    // Application thread, on every position signal while the window is open:
    // every strip's level falls by the amount, down to 0.
    void decayLevels(int amount);
    // Player thread, for every control change it sends: volume, panorama and
    // the knobs on that controller take the value, marked changed when it
    // differs.
    void controllerSent(int port, int channel, int controller, int value);

    // Application thread. A controller outside 0..127 means none (255); the
    // value is kept. Nothing for a strip or knob out of range.
    void setKnobController(int strip, int knob, int controller);
    // Application thread: mute off on every strip; nothing is sent.
    void unmuteAllStrips();

    // Player thread: whether it must send nothing on this port and channel.
    bool muted(int port, int channel) const {
        return this->channel(port, channel).mute.load(std::memory_order_relaxed) != 0;
    }

private:
    std::array<std::array<MixerChannel, kMixerChannels>, kOutputPorts> channels_;
    std::array<MixerStrip, kMaxStrips> strips_{};
    int stripCount_ = 0;
};

}  // namespace trelvo
