#pragma once

#include <string>
#include <string_view>

namespace trelvo::gui {

// The main window's title for a project name (the file's path): "Trelvo"
// without a name, "Trelvo [ name ]" for 1..30 characters, else the last 30
// characters as "Trelvo [ ...name ]".
std::string mainTitleText(std::string_view name);

// The desktop title while the main window has a title of its own; the
// program's own screen without a title bar shows mainTitleText instead.
inline constexpr std::string_view kScreenTitle = "Morvessa Trelvo Midi-Sequencer";

}  // namespace trelvo::gui
