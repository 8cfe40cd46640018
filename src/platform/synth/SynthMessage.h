#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace trelvo {

// One MIDI message for the synth, stamped with the output frame it is due
// at. A block of 16 channels per output link: `channelBlock` n plays channels
// 16n..16n+15 of the synth, so two links never share a channel.
struct SynthMessage {
    static constexpr std::size_t kMaxBytes = 46;  // room for the usual GM/GS/XG resets

    std::int64_t frame = 0;
    std::uint8_t channelBlock = 0;
    std::uint8_t size = 0;
    std::array<std::uint8_t, kMaxBytes> bytes{};

    // False when the message is empty or longer than a cell carries.
    bool assign(std::span<const std::uint8_t> message) {
        if (message.empty() || message.size() > kMaxBytes) return false;
        size = static_cast<std::uint8_t>(message.size());
        for (std::size_t i = 0; i < message.size(); ++i)
            bytes[i] = message[i];
        return true;
    }
    std::span<const std::uint8_t> view() const { return {bytes.data(), size}; }
};

}  // namespace trelvo
