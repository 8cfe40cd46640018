#pragma once

#include <cstddef>
#include <cstdint>

#include "settings/EnvironmentSettings.h"

namespace trelvo {

// The environment file is read unchecked; users of a setting take it through
// these functions, which keep it to what the program can work with. The
// priorities need none: their 8-bit type already holds exactly -128..127.

inline constexpr std::uint16_t kMinScreenWidth = 640;
inline constexpr std::uint16_t kMinScreenHeight = 480;
inline constexpr std::uint8_t kMinScreenDepth = 1;
inline constexpr std::uint8_t kMaxScreenDepth = 32;
inline constexpr std::uint16_t kMinSysExBufferKilobytes = 1;
inline constexpr std::size_t kSysExBufferUnit = 1024;

// Size of the own screen, at least 640 x 480.
std::uint16_t screenWidthOf(const EnvironmentSettings& settings);
std::uint16_t screenHeightOf(const EnvironmentSettings& settings);

// Depth of the own screen in bits, within 1..32.
std::uint8_t screenDepthOf(const EnvironmentSettings& settings);

// The MIDI input's SysEx receive buffer in bytes, at least 1 kB.
std::size_t sysexReceiveBufferBytes(const EnvironmentSettings& settings);

inline constexpr std::uint16_t kMinAutosaveSeconds = 5;

// Seconds between recovery copies of an unsaved song: 0 for none, else at
// least 5, so that writing copies never becomes most of what the program does.
std::uint16_t autosaveSecondsOf(const EnvironmentSettings& settings);

enum class TransportKeyLayout { Keypad, Pc };

// The layout the transport keys follow: 0 the keypad layout (Rec on *, Fast
// on [ and ]); anything else, like the default 1, the PC layout.
TransportKeyLayout transportKeyLayoutOf(const EnvironmentSettings& settings);

}  // namespace trelvo
