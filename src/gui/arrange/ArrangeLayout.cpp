/*
 * Translates between pixels of the arrange area and ticks, tracks and automation values, and tells
 * which area a point belongs to. Nothing is cached: each answer comes from the view state, held by
 * reference, and the size given at construction, so a changed zoom or scroll position counts at
 * once. Drawing and mouse handling must both go through these conversions, or clicks and lines
 * drift apart.
 */
#include "gui/arrange/ArrangeLayout.h"

#include <algorithm>

namespace trelvo::gui {

int ArrangeLayout::visibleTracks() const {
    const int height = std::max<int>(1, view_.trackHeight);
    return std::max(0, rowsSpace() / height);
}

int ArrangeLayout::visibleBeats() const {
    // A span of 100 at zoom 16 gives 403 / 16 = 25, plus one for beat 0: 26 beats, the last on
    // pixel 100.
    const int zoom = std::max<int>(1, view_.arrangeZoom);
    const int span = trackAreaRight() - trackAreaLeft();
    if (span < 0) return 0;
    // Beat k lies at floor(k * zoom / 4) pixels from the left edge.
    return (span * 4 + 3) / zoom + 1;
}

int ArrangeLayout::tickToX(Tick tick) const {
    // Both shifts round down, also left of the view. 1024 ticks at zoom 16 become 64, then 16
    // pixels; 64 bits keep the product from overflowing.
    const std::int64_t offset = (std::int64_t{tick} - view_.arrangeLeftTick) >> 4;
    return trackAreaLeft() + static_cast<int>((offset * view_.arrangeZoom) >> 6);
}

Tick ArrangeLayout::xToTick(int x) const {
    const int zoom = std::max<int>(1, view_.arrangeZoom);
    // Dividing before multiplying drops the part of a beat: 37 pixels at zoom 16 are 148 / 16 = 9
    // beats.
    return (x - nameColumn() - 2) * 4 / zoom * kTicksPerBeat + view_.arrangeLeftTick;
}

int ArrangeLayout::yToTrack(int y) const {
    const int height = std::max<int>(1, view_.trackHeight);
    return std::max(0, (y - kRowsTop) / height + view_.firstVisibleTrack);
}

// The row's top and bottom lines stay free, so 0 sits on the line above the
// bottom one and 127 on the line below the top one.
int ArrangeLayout::automationValueAt(int track, int y) const {
    const int span = std::max(1, view_.trackHeight - 2);
    const int zeroLine = rowTop(track) + view_.trackHeight - 2;
    return std::clamp((zeroLine - y) * 127 / span, 0, 127);
}

int ArrangeLayout::automationY(int track, int value) const {
    const int span = std::max(1, view_.trackHeight - 2);
    const int zeroLine = rowTop(track) + view_.trackHeight - 2;
    // Rounds up because automationValueAt() rounds down. In a row of 22 pixels, 10 above the zero
    // line reads as 63, and 63 comes back as 10.
    return zeroLine - (value * span + 126) / 127;
}

ArrangeHit ArrangeLayout::hitTest(int x, int y) const {
    ArrangeHit hit;
    const int c = nameColumn();
    const int h = height();
    if (x > c + 1 && x < verticalScrollerRect().left()) {
        if (y >= 2 && y <= 13) hit = {ArrangeArea::MarkerLane, MarkerType::Text};
        if (y >= 15 && y <= 26) hit = {ArrangeArea::MarkerLane, MarkerType::Tempo};
        if (y >= 28 && y <= 39) hit = {ArrangeArea::MarkerLane, MarkerType::Signature};
    }
    if (y > kRulerTop && y < kRulerTop + 14) hit.area = ArrangeArea::BarRuler;
    if (y >= kRulerTop + 14 && y < rowsBottom()) {
        // Later tests override earlier ones, so the header takes the columns left of c and the
        // divider keeps c and c + 1.
        if (x > c - 3 && x < c + 2) hit.area = ArrangeArea::ColumnDivider;
        if (x < c) hit.area = ArrangeArea::Header;
        if (x > c + 2 && x <= trackAreaRight()) hit.area = ArrangeArea::TrackArea;
    }
    if (y > h - 92 && y < h - 36) hit.area = ArrangeArea::InfoPanel;
    if (y > h - 33 && x > kOverviewLeft) hit.area = ArrangeArea::Overview;
    return hit;
}

Tick ArrangeLayout::overviewLeftTick(int x, int songLengthBeats, int visibleBeats) const {
    const int length = std::max(1, songLengthBeats);
    const double scale = static_cast<double>(width() - 4 - kOverviewLeft) / length;
    if (scale <= 0) return 0;
    // Half the visible beats are taken off so that the clicked beat lands in the middle of the
    // view.
    const int beat = static_cast<int>((x - kOverviewLeft) / scale - visibleBeats / 2);
    return std::max(0, beat) * kTicksPerBeat;
}

QRect ArrangeLayout::trackAreaRect() const {
    return {trackAreaLeft(), kRowsTop, trackAreaRight() - trackAreaLeft() + 1, rowsSpace()};
}

QRect ArrangeLayout::rowRect(int track) const {
    return {trackAreaLeft(), rowTop(track), trackAreaRight() - trackAreaLeft() + 1, view_.trackHeight};
}

QRect ArrangeLayout::headerRect(int track) const {
    return {2, rowTop(track), nameColumn() - 1, view_.trackHeight};
}

QRect ArrangeLayout::markerLaneRect(MarkerType lane) const {
    const int top = lane == MarkerType::Text ? 2 : lane == MarkerType::Tempo ? 15 : 28;
    return {trackAreaLeft(), top, trackAreaRight() - trackAreaLeft() + 1, 12};
}

int fitTrackHeight(int areaHeight, int trackHeight) {
    const int b = areaHeight - kRulerTop - kRowsReserve;
    if (b < 1) return kMinTrackHeight;
    const int wished = std::max(1, trackHeight);
    int d = b / wished;
    // Rounds to the nearest row count: 400 pixels at 60 give 6 rows and 40 left over, so 7 rows of
    // 57.
    if (b % wished > wished / 2) ++d;
    if (d < 1) return std::min(b, kMaxTrackHeight);
    int fitted = b / d;
    // One more row brings the height under the limit: 150 pixels in one row become 75 in two.
    if (fitted > kMaxTrackHeight) fitted = b / (d + 1);
    return fitted;
}

int barLabelInterval(int zoom) {
    if (zoom > 27) return 1;
    if (zoom > 19) return 2;
    if (zoom > 13) return 4;
    if (zoom > 7) return 8;
    return 16;
}

}  // namespace trelvo::gui
