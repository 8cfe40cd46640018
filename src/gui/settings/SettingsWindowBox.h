#pragma once

#include "settings/WindowPositions.h"

class QWidget;

namespace trelvo::gui {

// A dialog window opens at its slot's left and top with the slot's inner
// size when the slot's width is above 0, else at its natural size at the
// slot's place (a top of -1 counting as 0).
void placeDialogWindow(QWidget& window, const WindowPositions& positions, WindowSlot slot);

// The box a dialog window is kept as: its frame's top left and its inner size.
WindowBox dialogWindowBox(const QWidget& window);

}  // namespace trelvo::gui
