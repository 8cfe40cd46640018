/*
 * Shows the song position as time and as bar, and the text, tempo and signature markers in force,
 * from cached strings. refreshPosition() and refreshMarkers() turn project data into those strings
 * and request repaints; paintEvent() works from the strings alone and does not read the project.
 * The row functions give both the areas to invalidate and the areas to paint, so the two stay in
 * agreement when a row is moved.
 */
#include "gui/widgets/PositionDisplays.h"

#include <algorithm>

#include <QPaintEvent>
#include <QPainter>

#include "gui/draw/CatalogText.h"
#include "gui/draw/DrawingPrimitives.h"
#include "gui/draw/PenTable.h"
#include "model/PositionText.h"
#include "project/Project.h"
#include "model/TimeConversion.h"

namespace trelvo::gui {

namespace {

constexpr int kPositionTip = 446;  // the tooltip
constexpr int kLeft = 2;
constexpr int kRulerTop = 58;  // R, the top of the bar ruler

// One marker row: top and bottom are both inside it, pen fills it, and its text starts at textX on
// the baseline.
struct Lane {
    int top;
    int bottom;
    int pen;
    int textX;
    int baseline;
};
// Text, tempo and signature lanes; the text starts right of the text-marker
// chooser in the corner.
constexpr Lane kLanes[] = {{2, 13, 9, 25, 10}, {15, 26, 15, 4, 23}, {28, 39, 20, 4, 36}};

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

PositionDisplays::PositionDisplays(const Project& project, QWidget* parent)
    : QWidget(parent), project_(project) {
    setAccessibleName(QStringLiteral("Song position"));
    setToolTip(catalogQString(kPositionTip));
    // Qt then does not erase the widget before painting, so paintEvent() has to cover each dirty
    // pixel itself, gaps included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    followColumnWidth();
    refreshPosition();
    refreshMarkers();
}

void PositionDisplays::followColumnWidth() {
    // A name column of 120 gives a width of 119. The lower limit of 3 leaves the rows, which start
    // at x = 2, at least one pixel wide.
    setFixedSize(std::max<int>(project_.view.nameColumnWidth - 1, kLeft + 1), kHeight);
    update();
}

// The last pixel column, itself part of the widget, as the two-point QRect constructor expects.
int PositionDisplays::right() const {
    return width() - 1;
}

QRect PositionDisplays::markerLane(int lane) const {
    // A lane number outside 0..2 gets the nearest lane instead of reading past the table.
    const Lane& l = kLanes[std::clamp(lane, 0, 2)];
    return QRect(QPoint(kLeft, l.top), QPoint(right(), l.bottom));
}

QRect PositionDisplays::timeRow() const {
    return QRect(QPoint(kLeft, kRulerTop - 16), QPoint(right(), kRulerTop - 2));
}

QRect PositionDisplays::barRow() const {
    return QRect(QPoint(kLeft, kRulerTop), QPoint(right(), kRulerTop + 14));
}

void PositionDisplays::refreshPosition() {
    // Loaded once, so that both texts describe the same tick even if the position moves on
    // meanwhile.
    const Tick position = project_.songPosition.load(std::memory_order_acquire);
    QString time = fromUtf8(trelvo::timeText(project_, tickToTime(project_, position)));
    QString bar = fromUtf8(barPositionText(project_, position));
    // A row is repainted only when its text differs, so a new tick that reads the same costs no
    // drawing.
    if (time != time_) {
        time_ = std::move(time);
        update(timeRow());
    }
    if (bar != bar_) {
        bar_ = std::move(bar);
        update(barRow());
    }
}

void PositionDisplays::refreshMarkers() {
    // A null pointer means an empty text, and the lane is still filled with its colour. The
    // strings are copies, so painting later does not depend on the markers still existing.
    const MarkersInForce& current = project_.currentMarkers;
    markerText_ = current.text != nullptr ? fromUtf8(current.text->text.view()) : QString();
    tempo_ = current.tempo != nullptr ? QStringLiteral("%1 bpm").arg(current.tempo->value)
                                      : QString();
    signature_ = current.signature != nullptr
                     ? fromUtf8(trelvo::signatureText(*current.signature))
                     : QString();
    for (int lane = 0; lane < 3; ++lane) update(markerLane(lane));
}

void PositionDisplays::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    prepareGuiPainter(painter);
    const QRegion& dirty = event->region();
    const int limit = right();
    const QString* laneTexts[] = {&markerText_, &tempo_, &signature_};
    for (int lane = 0; lane < 3; ++lane) {
        const QRect box = markerLane(lane);
        // A row that is touched only in part is drawn whole; Qt clips the painter to the dirty
        // region.
        if (!dirty.intersects(box)) continue;
        const Lane& l = kLanes[lane];
        fillRect(painter, l.pen, box.left(), box.top(), box.right(), box.bottom());
        drawText(painter, PenTable::kDark, l.textX, l.baseline, *laneTexts[lane], limit);
    }
    if (dirty.intersects(timeRow())) {
        const QRect box = timeRow();
        fillRect(painter, PenTable::kLight, box.left(), box.top(), box.right(), box.bottom());
        // The baselines 52 and 68 lie 10 pixels below the row tops 42 and 58. They are literals,
        // so a change of kRulerTop needs them changed too.
        drawText(painter, PenTable::kDark, 6, 52, time_, limit);
    }
    if (dirty.intersects(barRow())) {
        const QRect box = barRow();
        fillRect(painter, PenTable::kLight, box.left(), box.top(), box.right(), box.bottom());
        drawText(painter, PenTable::kDark, 6, 68, bar_, limit);
    }
    // Between the rows and left of them: the window's background.
    QRegion rest = dirty - QRegion(markerLane(0)) - QRegion(markerLane(1)) -
                   QRegion(markerLane(2)) - QRegion(timeRow()) - QRegion(barRow());
    // The rectangles of a QRegion do not overlap, so each remaining pixel is filled once and no
    // row is painted over.
    for (const QRect& r : rest)
        fillRect(painter, PenTable::kBackground, r.left(), r.top(), r.right(), r.bottom());
}

}  // namespace trelvo::gui
