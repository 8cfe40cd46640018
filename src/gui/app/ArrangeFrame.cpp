#include "gui/app/ArrangeFrame.h"

#include <QFont>
#include <algorithm>
#include <QPaintEvent>
#include <QPainter>

#include "model/PositionText.h"
#include "model/Project.h"
#include "model/TimeConversion.h"

namespace trelvo::gui {

namespace {

// The few pens the frame needs, until the drawing layer's table replaces
// them: 0 grey, 1 black, 2 white, 9/15/20 the marker lanes' backgrounds,
// 28/29 the alternating rows.
QColor pen(int entry) {
    switch (entry) {
        case 0: return QColor(0xaa, 0xaa, 0xaa);
        case 1: return Qt::black;
        case 2: return Qt::white;
        case 9: return QColor(0xff, 0x00, 0x00);
        case 15: return QColor(0x00, 0xce, 0x00);
        case 20: return QColor(0x00, 0x8a, 0xef);
        case 28: return QColor(0x82, 0x92, 0xa2);
        case 29: return QColor(0x8a, 0x9a, 0xaa);
        default: return QColor(0xaa, 0xaa, 0xaa);
    }
}

void fill(QPainter& painter, int entry, int x1, int y1, int x2, int y2) {
    painter.fillRect(QRect(QPoint(x1, y1), QPoint(x2, y2)), pen(entry));
}

void sunken(QPainter& painter, int x1, int y1, int x2, int y2) {
    painter.setPen(pen(1));
    painter.drawLine(x1, y1, x2, y1);
    painter.drawLine(x1, y1, x1, y2);
    painter.setPen(pen(2));
    painter.drawLine(x1, y2, x2, y2);
    painter.drawLine(x2, y1, x2, y2);
}

}  // namespace

ArrangeFrame::ArrangeFrame(const Project& project, QWidget* parent)
    : QWidget(parent), project_(project) {
    setAccessibleName(QStringLiteral("Arrange"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    QFont font(QStringLiteral("Nimbus Sans"));
    font.setPixelSize(11);
    setFont(font);
}

QRect ArrangeFrame::positionRect() const {
    const int column = project_.view.nameColumnWidth;
    return QRect(QPoint(2, kBarRulerTop - 16), QPoint(column - 2, kBarRulerTop + 14));
}

void ArrangeFrame::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const int r = kBarRulerTop;
    const int c = project_.view.nameColumnWidth;
    const QRect dirty = event->rect();

    if (!positionRect().contains(dirty)) {
        fill(painter, 0, 0, 0, w - 1, h - 1);
        // Marker lanes, the left column showing the markers in force.
        fill(painter, 9, 2, 2, c, 13);
        fill(painter, 15, 2, 15, c, 26);
        fill(painter, 20, 2, 28, c, 39);
        fill(painter, 2, c + 2, 2, w - 19, 13);
        fill(painter, 2, c + 2, 15, w - 19, 26);
        fill(painter, 2, c + 2, 28, w - 19, 39);
        // Rulers.
        fill(painter, 2, c + 2, r - 16, w - 19, r - 2);
        fill(painter, 2, c + 2, r, w - 19, r + 14);
        // Rows and headers down to the scroller above the info panel.
        const int rowsBottom = h - 112;
        const int rowHeight = std::max<int>(8, project_.view.trackHeight);
        int row = 0;
        for (int y = r + 18; y < rowsBottom; y += rowHeight, ++row) {
            const int bottom = std::min(y + rowHeight - 1, rowsBottom);
            fill(painter, row % 2 == 0 ? 29 : 28, c + 2, y, w - 19, bottom);
            fill(painter, 0, 2, y, c, bottom);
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
    fill(painter, 2, 2, r - 16, c - 2, r - 2);
    fill(painter, 2, 2, r, c - 2, r + 14);
    painter.setPen(pen(1));
    const Tick position = project_.songPosition.load(std::memory_order_relaxed);
    const std::string time = timeText(project_, tickToTime(project_, position));
    const std::string bars = barPositionText(project_, position);
    painter.drawText(6, 52, QString::fromStdString(time));
    painter.drawText(6, 68, QString::fromStdString(bars));
}

}  // namespace trelvo::gui
