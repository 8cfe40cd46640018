/*
 * Places a settings window by the box stored for its slot and reads such a box back from a window,
 * so a window can reopen where it was.
 */
#include "gui/settings/SettingsWindowBox.h"

#include <algorithm>

#include <QWidget>


namespace trelvo::gui {

void placeDialogWindow(QWidget& window, const WindowPositions& positions, WindowSlot slot) {
    const WindowBox box = positions[slot];
    if (positions.hasSavedBox(slot)) {
        window.move(box.left, box.top);
        window.resize(box.width, box.height);
        return;
    }
    window.adjustSize();
    window.move(box.left, std::max<int>(box.top, 0));
}

WindowBox dialogWindowBox(const QWidget& window) {
    // Clamped, since a bare cast to 16 bits would wrap: 40000 would turn into -25536 instead of
    // 32767.
    auto clamp16 = [](int value) {
        return static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
    };
    const QPoint corner = window.frameGeometry().topLeft();
    return {clamp16(corner.x()), clamp16(corner.y()), clamp16(window.width()),
            clamp16(window.height())};
}

}  // namespace trelvo::gui
