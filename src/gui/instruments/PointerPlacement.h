#pragma once

#include <QPoint>

class QWidget;

namespace trelvo::gui {

// Moves a window so that its top left corner lies at the point, kept inside
// the screen under it.
void placeAtPoint(QWidget& window, QPoint globalPosition);

}  // namespace trelvo::gui
