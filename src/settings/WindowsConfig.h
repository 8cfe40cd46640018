#pragma once

#include <string>
#include <string_view>

#include "platform/files/AtomicFile.h"
#include "platform/files/ProgramPaths.h"
#include "settings/WindowPositions.h"

namespace trelvo {

inline constexpr std::string_view kWindowsConfigName = "PROGDIR:System/windows.config";

// Applies the window_* lines of a window file: each value is
// left[/top[/width[/height]]], and fields whose "/" is missing keep their
// values. Other lines are skipped; a repeated key takes its last value.
void parseWindowsConfig(WindowPositions& positions, std::string_view text);

// The seven "window_...=left/top/width/height\n" lines in slot order.
std::string formatWindowsConfig(const WindowPositions& positions);

// Reads the window file into `positions`. Returns false, leaving the boxes as
// they were, when there is no readable regular file.
bool readWindowsConfig(WindowPositions& positions, const ProgramPaths& paths);

// Replaces the window file in one step, so a failure leaves the old file as it
// was. The program does not report failures; the status is for tests.
IoStatus writeWindowsConfig(const WindowPositions& positions, const ProgramPaths& paths);

}  // namespace trelvo
