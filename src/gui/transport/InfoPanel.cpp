/*
 * Paints the four sections and turns clicks into edits. It keeps no copy of the values: each paint
 * asks infoPanelContent() for the project's present state, so a change shows once redrawSections()
 * has marked the section dirty. A left press goes through infoLineAt() to editInfoLine(), whose
 * popups change the project.
 */
#include "gui/transport/InfoPanel.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "gui/draw/CatalogText.h"
#include "gui/draw/DrawingPrimitives.h"
#include "gui/draw/PenTable.h"
#include "gui/transport/InfoPanelContent.h"
#include "gui/transport/InfoPanelEdits.h"
#include "project/Project.h"

namespace trelvo::gui {

namespace {

constexpr int kInfoPanelTip = 447;  // the tooltip
constexpr int kSectionX[kInfoSections] = {3, 147, 297, 447};
constexpr int kFirstBaseline = 13;
constexpr int kLineHeight = 12;
constexpr int kSubColumn = 22;

}  // namespace

InfoPanel::InfoPanel(Project& project, PopupAsker& ask, QWidget* parent)
    : QWidget(parent), project_(project), ask_(ask) {
    setAccessibleName(QStringLiteral("Info panel"));
    setToolTip(catalogQString(kInfoPanelTip));
    // Qt does not clear the widget first with this attribute, so paintEvent() has to cover the
    // whole area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(kSize);
}

QRect InfoPanel::sectionBox(int section) {
    const int left = kSectionX[section];
    // A box ends two pixels before the next one starts: section 0 spans 3 to 145 and section 1
    // starts at 147. The last has no neighbour and runs from 447 to 596, both ends included.
    const int right = section + 1 < kInfoSections ? kSectionX[section + 1] - 2 : left + 149;
    return QRect(QPoint(left, 0), QPoint(right, kSize.height() - 1));
}

void InfoPanel::redrawSections(unsigned sections) {
    if (sections == 0) {
        update();
        return;
    }
    for (int section = 0; section < kInfoSections; ++section)
        if (sections & sectionBit(static_cast<InfoSectionIndex>(section))) update(sectionBox(section));
}

void InfoPanel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    prepareGuiPainter(painter);
    fillRect(painter, PenTable::kBackground, 0, 0, width() - 1, height() - 1);
    const auto content = infoPanelContent(project_);
    for (int s = 0; s < kInfoSections; ++s) {
        const QRect box = sectionBox(s);
        if (!event->region().intersects(box)) continue;
        raisedBox(painter, kNoFill, 0, box.left(), box.top(), box.right(), box.bottom());
        const InfoSection& section = content[static_cast<std::size_t>(s)];
        // A hidden section keeps its frame and stays empty.
        if (!section.shown) continue;
        const int limit = box.right() - 2;
        for (int l = 0; l < 4; ++l) {
            const InfoLine& line = section.lines[static_cast<std::size_t>(l)];
            const int y = kFirstBaseline + l * kLineHeight;
            drawText(painter, PenTable::kLight, box.left() + 3, y, line.label, limit);
            for (int v = 0; v < 3; ++v) {
                // In section 0 the values start at x 61, 83 and 105. If the second value is set,
                // the first is cut at 81; if it is empty, the first may run to 143.
                const int x = box.left() + kValueColumn + v * kSubColumn;
                // The last value on a line runs to the section's edge.
                drawText(painter, PenTable::kDark, x, y, line.values[static_cast<std::size_t>(v)],
                         v < 2 && !line.values[static_cast<std::size_t>(v) + 1].isEmpty()
                             ? x + kSubColumn - 2
                             : limit);
            }
        }
    }
}

void InfoPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    const int line = infoLineAt(at);
    if (line < 0) return;
    // The hit test uses panel coordinates, while the popup is placed in screen coordinates.
    editInfoLine(project_, ask_, line, event->globalPosition().toPoint());
}

}  // namespace trelvo::gui
