#pragma once

#include <cstdint>

namespace trelvo {

// The big-endian numbers of project files and Standard MIDI Files, from
// bytes the caller has checked are there.
constexpr std::uint16_t readBig16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

constexpr std::uint32_t readBig32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

}  // namespace trelvo
