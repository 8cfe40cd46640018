/*
 * Paints the static background of the arrange area and holds up to three child widgets at fixed
 * distances from its top and bottom edges. setPanels stores the widgets and places them at once,
 * and each later resize runs the same placement again. Painting reads the column width and track
 * height from the project each time, so a change there shows only after a repaint.
 */
#include "gui/app/ArrangeFrame.h"

#include <algorithm>
#include <QResizeEvent>
#include <QPainter>

#include "gui/draw/DrawingPrimitives.h"
#include "gui/draw/GuiFont.h"
#include "gui/draw/PenTable.h"
#include "project/Project.h"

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
    // Qt does not erase behind an opaque widget, so paintEvent must cover each pixel itself; its
    // first fill over the whole area does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setFont(guiFont());
}

void ArrangeFrame::setPanels(QWidget* positions, QWidget* infoPanel, QWidget* transportBar) {
    positions_ = positions;
    infoPanel_ = infoPanel;
    transportBar_ = transportBar;
    placePanels();
}

void ArrangeFrame::placePanels() {
    const int h = height();
    if (positions_ != nullptr) positions_->move(0, 0);
    // Offsets count from the bottom edge, so these two move with the height while the position
    // displays stay at the top.
    if (infoPanel_ != nullptr) infoPanel_->move(0, h - 92);
    if (transportBar_ != nullptr) transportBar_->move(0, h - 34);
}

void ArrangeFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placePanels();
}

void ArrangeFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    prepareGuiPainter(painter);
    const int w = width();
    const int h = height();
    const int r = kBarRulerTop;
    const int c = project_.view.nameColumnWidth;

    fillRect(painter, 0, 0, 0, w - 1, h - 1);
    // Marker lanes and rulers right of the left column.
    fillRect(painter, 2, c + 2, 2, w - 19, 13);
    fillRect(painter, 2, c + 2, 15, w - 19, 26);
    fillRect(painter, 2, c + 2, 28, w - 19, 39);
    fillRect(painter, 2, c + 2, r - 16, w - 19, r - 2);
    fillRect(painter, 2, c + 2, r, w - 19, r + 14);
    // Rows and headers down to the scroller above the info panel.
    const int rowsBottom = h - 112;
    // The floor of 8 also keeps the loop below advancing if the project's track height is zero.
    const int rowHeight = std::max<int>(8, project_.view.trackHeight);
    int row = 0;
    // The last row is cut at rowsBottom. With h = 300 and rows of 20, rowsBottom is 188, the rows
    // start at 76, 96 and so on to 176, and the last ends at 188 instead of 195.
    for (int y = r + 18; y < rowsBottom; y += rowHeight, ++row) {
        const int bottom = std::min(y + rowHeight - 1, rowsBottom);
        fillRect(painter, row % 2 == 0 ? 29 : 28, c + 2, y, w - 19, bottom);
        sunken(painter, 2, y, c, bottom);
    }
    // Scroller and slider places, and the overview.
    sunken(painter, w - 17, 2, w - 3, 59);
    // The lower edge works out to h - 112, the same line as rowsBottom.
    sunken(painter, w - 17, 62, w - 3, 62 + h - 174);
    sunken(painter, 2, h - 110, 59, h - 96);
    sunken(painter, 62, h - 110, w - 3, h - 96);
    sunken(painter, 418, h - 33, w - 4, h - 6);
}

}  // namespace trelvo::gui
