#pragma once

#include <QFont>

namespace trelvo::gui {

inline constexpr int kGuiFontPixelSize = 11;

// The font of all text the program draws itself: Nimbus Sans at 11 pixels,
// which has the widths the layouts were measured with; the desktop's sans
// stands in where it is not installed. Drawn without antialiasing, in
// exactly the pen's colour.
QFont guiFont();

// Whether guiFont() really is Nimbus Sans on this machine (pixel tests of
// text widths need it).
bool guiFontIsNimbusSans();

}  // namespace trelvo::gui
