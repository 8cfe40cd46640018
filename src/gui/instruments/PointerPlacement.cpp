/*
 * Moves a window to a point, shifted as far as needed to fit the screen's available area.
 */
#include "gui/instruments/PointerPlacement.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace trelvo::gui {

void placeAtPoint(QWidget& window, QPoint globalPosition) {
    QSize size = window.size();
    // Before it is shown, a window may still be smaller than its layout needs.
    if (!window.isVisible()) size = size.expandedTo(window.sizeHint());
    QPoint corner = globalPosition;
    const QScreen* screen = QGuiApplication::screenAt(globalPosition);
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect room = screen->availableGeometry();
        // With a room from 0 to 1919 and a width of 150, x ends at 1770 at most. An oversized
        // window keeps its left edge visible.
        corner.setX(std::clamp(corner.x(), room.left(),
                               std::max(room.left(), room.right() - size.width() + 1)));
        corner.setY(std::clamp(corner.y(), room.top(),
                               std::max(room.top(), room.bottom() - size.height() + 1)));
    }
    window.move(corner);
}

}  // namespace trelvo::gui
