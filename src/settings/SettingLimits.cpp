/*
 * Each function raises or clamps one raw setting on every call and leaves the settings object as
 * read.
 */
#include "settings/SettingLimits.h"

#include <algorithm>

namespace trelvo {

std::uint16_t screenWidthOf(const EnvironmentSettings& settings) {
    return std::max(settings.screen_width, kMinScreenWidth);
}

std::uint16_t screenHeightOf(const EnvironmentSettings& settings) {
    return std::max(settings.screen_height, kMinScreenHeight);
}

std::uint8_t screenDepthOf(const EnvironmentSettings& settings) {
    return std::clamp(settings.screen_depth, kMinScreenDepth, kMaxScreenDepth);
}

std::size_t sysexReceiveBufferBytes(const EnvironmentSettings& settings) {
    // The widened operand makes this a std::size_t product; a setting of 0 counts as 1 and gives
    // 1024 bytes.
    return std::size_t{std::max(settings.sysex_buffer_size, kMinSysExBufferKilobytes)} *
           kSysExBufferUnit;
}

std::uint16_t autosaveSecondsOf(const EnvironmentSettings& settings) {
    // Tested before the max, which would turn 0 into 5; a setting of 3 does become 5.
    if (settings.autosave_interval == 0) return 0;
    return std::max(settings.autosave_interval, kMinAutosaveSeconds);
}

TransportKeyLayout transportKeyLayoutOf(const EnvironmentSettings& settings) {
    return settings.keyboard_type == 0 ? TransportKeyLayout::Keypad : TransportKeyLayout::Pc;
}

}  // namespace trelvo
