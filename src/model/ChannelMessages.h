#pragma once

#include <cstdint>

namespace trelvo {

// A channel message's status: 0x80..0xEF. Only these enter event lists.
constexpr bool isChannelStatus(std::uint8_t status) {
    return status >= 0x80 && status < 0xF0;
}

// Note-off, note-on, key pressure, control change and pitch bend carry two
// data bytes; program change, channel pressure and anything else one.
constexpr bool hasSecondDataByte(std::uint8_t status) {
    const int kind = status & 0xF0;
    return kind == 0x80 || kind == 0x90 || kind == 0xA0 || kind == 0xB0 || kind == 0xE0;
}

}  // namespace trelvo
