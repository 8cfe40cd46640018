#include "gui/app/ArrangeFrame.h"

#include <algorithm>
#include <QPaintEvent>
#include <QPainter>

#include "gui/draw/DrawingPrimitives.h"
#include "gui/draw/GuiFont.h"
#include "gui/draw/PenTable.h"
#include "model/PositionText.h"
#include "model/Project.h"
#include "model/TimeConversion.h"

namespace trelvo::gui {

namespace {

// A frame box as the arrange window draws its gadgets' places: sunken, not
// filled.
void sunken(QPainter& painter, int x1, int y1, int x2, int y2) {
    sunkenBox(painter, -1, 0, x1, y1, x2, y2);
}

}  // namespace

ArrangeFrame::ArrangeFrame(const Project& project, QWidget* parent)
    : QWidget(parent), project_(project) {
    setAccessibleName(QStringLiteral("Arrange"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setFont(guiFont());
}

QRect ArrangeFrame::positionRect() const {
    const int column = project_.view.nameColumnWidth;
    return QRect(QPoint(2, kBarRulerTop - 16), QPoint(column - 2, kBarRulerTop + 14));
}

void ArrangeFrame::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    prepareGuiPainter(painter);
    const int w = width();
    const int h = height();
    const int r = kBarRulerTop;
    const int c = project_.view.nameColumnWidth;
    const QRect dirty = event->rect();

    if (!positionRect().contains(dirty)) {
        fillRect(painter, 0, 0, 0, w - 1, h - 1);
        // Marker lanes, the left column showing the markers in force.
        fillRect(painter, 9, 2, 2, c, 13);
        fillRect(painter, 15, 2, 15, c, 26);
        fillRect(painter, 20, 2, 28, c, 39);
        fillRect(painter, 2, c + 2, 2, w - 19, 13);
        fillRect(painter, 2, c + 2, 15, w - 19, 26);
        fillRect(painter, 2, c + 2, 28, w - 19, 39);
        // Rulers.
        fillRect(painter, 2, c + 2, r - 16, w - 19, r - 2);
        fillRect(painter, 2, c + 2, r, w - 19, r + 14);
        // Rows and headers down to the scroller above the info panel.
        const int rowsBottom = h - 112;
        const int rowHeight = std::max<int>(8, project_.view.trackHeight);
        int row = 0;
        for (int y = r + 18; y < rowsBottom; y += rowHeight, ++row) {
            const int bottom = std::min(y + rowHeight - 1, rowsBottom);
            fillRect(painter, row % 2 == 0 ? 29 : 28, c + 2, y, w - 19, bottom);
            fillRect(painter, 0, 2, y, c, bottom);
            sunken(painter, 2, y, c, bottom);
        }
        // Scroller and slider places.
        sunken(painter, w - 17, 2, w - 3, 59);
        sunken(painter, w - 17, 62, w - 3, 62 + h - 174);
        sunken(painter, 2, h - 110, 59, h - 96);
        sunken(painter, 62, h - 110, w - 3, h - 96);
        // Info panel and transport bar places, and the overview.
        const QRect info = infoPanelRect(h);
        sunken(painter, info.left(), info.top(), info.right(), info.bottom());
        const QRect transport = transportBarRect(h);
        sunken(painter, transport.left(), transport.top(), transport.right(), transport.bottom());
        sunken(painter, 418, h - 33, w - 4, h - 6);
    }

    // The position displays: time and bar | beat | sixteenth.
    fillRect(painter, 2, 2, r - 16, c - 2, r - 2);
    fillRect(painter, 2, 2, r, c - 2, r + 14);
    const Tick position = project_.songPosition.load(std::memory_order_relaxed);
    const std::string time = timeText(project_, tickToTime(project_, position));
    const std::string bars = barPositionText(project_, position);
    drawText(painter, PenTable::kDark, 6, 52, QString::fromStdString(time), c - 2);
    drawText(painter, PenTable::kDark, 6, 68, QString::fromStdString(bars), c - 2);
}

}  // namespace trelvo::gui
