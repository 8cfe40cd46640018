#pragma once

#include <cstdint>

namespace trelvo {

// Numbers of the tag records. Fields narrower than 16 bits are written sign-
// or zero-extended and read back from their low bits; 16-bit fields are
// two's complement.
constexpr std::uint16_t widened(std::int32_t value) {
    return static_cast<std::uint16_t>(value);
}
constexpr std::int8_t lowSigned8(std::uint32_t value) {
    return static_cast<std::int8_t>(value & 0xFF);
}
constexpr std::uint8_t lowUnsigned8(std::uint32_t value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}
constexpr std::int16_t signed16(std::uint32_t value) {
    return static_cast<std::int16_t>(value & 0xFFFF);
}
constexpr std::uint16_t unsigned16(std::uint32_t value) {
    return static_cast<std::uint16_t>(value & 0xFFFF);
}

}  // namespace trelvo
