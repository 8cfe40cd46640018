#pragma once

#include <QRect>
#include <QSize>

#include "model/MarkerList.h"
#include "project/Project.h"

namespace trelvo::gui {

// Where everything of the arrange area lies, for a view state and an area
// size. All positions are pixels inside the area; (0, 0) is its top left.
// The arithmetic is the window's own (shifts on ticks, truncating divisions),
// so that a click lands on the beat a line was drawn for.
inline constexpr int kRulerTop = 58;                // R: top of the bar ruler
inline constexpr int kRowsTop = kRulerTop + 18;     // first track row
inline constexpr int kRowsReserve = 56 + 74;        // rulers below R, scrollers, panel, bar
inline constexpr int kOverviewLeft = 418;
inline constexpr int kScrollerWidth = 15;
inline constexpr int kMinTrackHeight = 8;
inline constexpr int kMaxTrackHeight = 100;
inline constexpr int kMinZoom = 2;
inline constexpr int kMaxZoom = 64;
inline constexpr int kMinNameColumn = 60;
inline constexpr int kMaxNameColumn = 350;
inline constexpr int kMuteImageLeft = 30;
inline constexpr int kMuteImageRight = 46;

// What lies under a point; later areas of the list win over earlier ones
// where they overlap.
enum class ArrangeArea : int {
    None = 0,
    MarkerLane = 1,
    BarRuler = 2,
    ColumnDivider = 3,
    Header = 4,
    TrackArea = 5,
    InfoPanel = 6,
    Overview = 7,
};

struct ArrangeHit {
    ArrangeArea area = ArrangeArea::None;
    MarkerType lane = MarkerType::Text;  // for MarkerLane
};

class ArrangeLayout {
public:
    ArrangeLayout(const trelvo::ArrangeViewState& view, QSize size) : view_(view), size_(size) {}

    int width() const { return size_.width(); }
    int height() const { return size_.height(); }
    int nameColumn() const { return view_.nameColumnWidth; }
    int trackAreaLeft() const { return nameColumn() + 2; }
    // Last column of the track area, left of the vertical scroller.
    int trackAreaRight() const { return width() - kScrollerWidth - 4; }
    // The height the track rows share.
    int rowsSpace() const { return height() - kRulerTop - kRowsReserve; }
    // One past the last pixel line of the rows area.
    int rowsBottom() const { return kRowsTop + rowsSpace(); }

    int visibleTracks() const;
    // Beats whose line falls into the track area, from the left tick on.
    int visibleBeats() const;

    int tickToX(Tick tick) const;
    Tick xToTick(int x) const;  // whole beats
    int yToTrack(int y) const;  // at least 0; may lie beyond the last track
    // Top line of a track's row; the row may lie outside the visible rows.
    int rowTop(int track) const { return kRowsTop + (track - view_.firstVisibleTrack) * view_.trackHeight; }
    // Automation value 0..127 of a height in a track's row, and back.
    int automationValueAt(int track, int y) const;
    int automationY(int track, int value) const;

    ArrangeHit hitTest(int x, int y) const;

    // The left tick a click on the overview asks for.
    Tick overviewLeftTick(int x, int songLengthBeats, int visibleBeats) const;

    QRect trackAreaRect() const;  // the rows, right of the headers
    QRect rowRect(int track) const;
    QRect headerRect(int track) const;
    QRect barRulerRect() const { return {trackAreaLeft(), kRulerTop, trackAreaRight() - trackAreaLeft() + 1, 15}; }
    QRect smpteRulerRect() const { return {trackAreaLeft(), kRulerTop - 16, trackAreaRight() - trackAreaLeft() + 1, 15}; }
    QRect markerLaneRect(MarkerType lane) const;
    QRect overviewRect() const { return {kOverviewLeft, height() - 33, width() - 4 - kOverviewLeft, 28}; }
    QRect heightSliderRect() const { return {width() - kScrollerWidth - 2, 2, kScrollerWidth, 58}; }
    QRect verticalScrollerRect() const { return {width() - kScrollerWidth - 2, 62, kScrollerWidth, height() - 174}; }
    QRect zoomSliderRect() const { return {2, height() - 110, 58, kScrollerWidth}; }
    QRect horizontalScrollerRect() const { return {62, height() - 110, width() - 64, kScrollerWidth}; }
    QRect infoPanelRect() const { return {0, height() - 92, width(), 54}; }
    QRect transportBarRect() const { return {0, height() - 34, kOverviewLeft - 4, 30}; }
    QRect chooserRect() const { return {0, 0, 20, 14}; }

private:
    const trelvo::ArrangeViewState& view_;
    QSize size_;
};

// The row height that fills the rows area with whole rows: the nearest row
// count for the wished height, at most 100 pixels a row.
int fitTrackHeight(int areaHeight, int trackHeight);

// Bars between two bar numbers on the ruler at a zoom.
int barLabelInterval(int zoom);

}  // namespace trelvo::gui
