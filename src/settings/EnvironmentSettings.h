#pragma once

#include <cstdint>
#include <string>

namespace trelvo {

// Settings of the installation rather than of a project. Member names are the
// keys of the environment configuration file; the widths are those the file's
// numbers are cut to when read. Values are kept as read: whoever uses one
// clamps it (settings/SettingLimits.h).
struct EnvironmentSettings {
    std::uint16_t wb_screen = 1;   // 1: windows on the desktop, 0: own screen
    std::int32_t screen_mode = 0;  // display mode of the own screen; 0 = not chosen
    std::uint16_t screen_width = 640;
    std::uint16_t screen_height = 480;
    std::uint8_t screen_depth = 8;
    std::uint16_t backdrop = 1;  // main window as a borderless background window
    std::string path_project = "Projects/";
    std::string path_midi = "Midi/";
    std::string path_sysex = "SysEx/";
    std::string path_korvane = "Korvane";
    std::string start_project = "PROGDIR:System/Autoload.trelvo";
    std::uint16_t start_project_active = 0;
    std::uint8_t keyboard_type = 1;  // transport keys: 0 = keypad layout, 1 = PC layout
    std::uint16_t mouse_wheel_swap = 0;
    std::int8_t player_priority = 40;
    std::int8_t thru_priority = 30;
    std::uint16_t sysex_buffer_size = 64;  // in units of 1024 bytes
    std::string soundfont = "/usr/share/sounds/sf2/TimGM6mb.sf2";  // the built-in synth's
    std::uint16_t autosave_interval = 120;  // seconds between recovery copies; 0: none
    // How much project history is kept: steps, and megabytes they may hold.
    std::uint16_t undo_steps = 200;
    std::uint16_t undo_memory = 64;
    // The key the views' create-and-copy gestures take: "Alt", "Super" or
    // "Ctrl+Alt" (settings/GestureModifier.h), for desktops whose window
    // manager keeps Alt-drag for moving windows.
    std::string gesture_modifier = "Alt";

    bool operator==(const EnvironmentSettings&) const = default;
};

void setEnvironmentDefaults(EnvironmentSettings& settings);

}  // namespace trelvo
