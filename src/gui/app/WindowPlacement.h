#pragma once

#include <QRect>

#include "settings/WindowPositions.h"

namespace trelvo {
struct EnvironmentSettings;
}

namespace trelvo::gui {

// Where the main window lives: with wb_screen set, an ordinary window on the
// desktop at its remembered box; otherwise the program's own screen, which
// here is the main window filling the chosen screen (without a frame when
// backdrop is set), with the tool windows above it.
enum class MainWindowMode { Desktop, OwnScreen, OwnScreenBackdrop };

MainWindowMode mainWindowMode(const EnvironmentSettings& settings);

// The screen the own screen fills: screen_mode counts the desktop's screens
// from 1; 0 or a screen that is not there means the primary one.
int ownScreenIndex(const EnvironmentSettings& settings, int screenCount);

// The outer box of the desktop window from slot 0. With nothing stored (a
// top of -1) it is centred on the available area at two thirds of its size,
// at least the initial 640 x 480 and the minimum. A stored box keeps its
// size, at least the minimum, and stays right of and below the available
// area's left and top.
QRect desktopMainBox(const WindowBox& slot, const QRect& available, const QSize& minimum);

// Where the other windows open when their slot holds no box, from the main
// window's outer box: the editor 80 right of and 40 below its corner, 160
// narrower (at least 400) and 80 lower (at least 300); the mixer at the same
// corner, at its natural size; the dialogs at their slot's left and top
// taken from the main window's corner rather than the screen's, so that
// they open beside a main window that is centred on a large screen.
QRect editorDefaultBox(const QRect& mainOuter);
QPoint mixerDefaultPlace(const QRect& mainOuter);
QPoint dialogDefaultPlace(const WindowBox& slot, const QRect& mainOuter);

// The box a window's outer geometry is stored as.
WindowBox windowBoxOf(const QRect& outer);

}  // namespace trelvo::gui
