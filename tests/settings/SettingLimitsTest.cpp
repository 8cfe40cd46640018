/*
 * Feeds raw setting values into EnvironmentSettings and checks what the limit functions make of
 * them. Most cases are rows of a table run on fresh settings, so no row inherits a field from the
 * one before.
 */
#include <gtest/gtest.h>

#include "settings/SettingLimits.h"

namespace trelvo {
namespace {

TEST(SettingLimits, ScreenIsAtLeast640x480WithDepth1To32) {
    struct Case {
        std::uint16_t width, height;
        std::uint8_t depth;
        std::uint16_t expectedWidth, expectedHeight;
        std::uint8_t expectedDepth;
    };
    // The rows sit on both sides of each limit: 639 is raised to 640 while 641 stays, and depth 33
    // drops to 32. Width and height have no upper limit, so 65535 passes through.
    const Case cases[] = {
        {0, 0, 0, 640, 480, 1},           {639, 479, 1, 640, 480, 1},
        {641, 481, 32, 641, 481, 32},     {65535, 65535, 33, 65535, 65535, 32},
        {1920, 1080, 24, 1920, 1080, 24},
    };
    for (const Case& c : cases) {
        EnvironmentSettings settings;
        settings.screen_width = c.width;
        settings.screen_height = c.height;
        settings.screen_depth = c.depth;
        EXPECT_EQ(screenWidthOf(settings), c.expectedWidth);
        EXPECT_EQ(screenHeightOf(settings), c.expectedHeight);
        EXPECT_EQ(screenDepthOf(settings), c.expectedDepth);
    }
}

TEST(SettingLimits, SysExBufferIsAtLeastOneKilobyte) {
    struct Case {
        std::uint16_t size;
        std::size_t bytes;
    };
    // The setting counts units of 1024 bytes, and 0 is treated as 1. The last product, 67107840,
    // shows that the result isn't cut to the setting's 16 bits.
    const Case cases[] = {{0, 1024}, {1, 1024}, {64, 65536}, {65535, 65535 * std::size_t{1024}}};
    for (const Case& c : cases) {
        EnvironmentSettings settings;
        settings.sysex_buffer_size = c.size;
        EXPECT_EQ(sysexReceiveBufferBytes(settings), c.bytes) << c.size;
    }
}

TEST(SettingLimits, KeyboardTypeOtherThanZeroIsThePcLayout) {
    EnvironmentSettings settings;
    // Untouched settings must already give Pc, so this also pins the default.
    EXPECT_EQ(transportKeyLayoutOf(settings), TransportKeyLayout::Pc);
    settings.keyboard_type = 0;
    EXPECT_EQ(transportKeyLayoutOf(settings), TransportKeyLayout::Keypad);
    settings.keyboard_type = 7;
    EXPECT_EQ(transportKeyLayoutOf(settings), TransportKeyLayout::Pc);
}

}  // namespace
TEST(SettingLimits, AutosaveIsOffAtZeroAndElseEveryFiveSecondsAtMost) {
    // Zero stays zero instead of being raised to the minimum of 5, as 1 and 4 are.
    const std::pair<std::uint16_t, std::uint16_t> cases[] = {
        {0, 0}, {1, 5}, {4, 5}, {5, 5}, {120, 120}, {65535, 65535}};
    for (const auto& [set, used] : cases) {
        EnvironmentSettings settings;
        settings.autosave_interval = set;
        EXPECT_EQ(autosaveSecondsOf(settings), used) << set;
    }
    EXPECT_EQ(autosaveSecondsOf(EnvironmentSettings{}), 120);
}

}  // namespace trelvo
