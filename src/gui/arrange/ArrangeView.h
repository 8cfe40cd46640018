#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QWidget>

#include "gui/arrange/ArrangeGestures.h"
#include "gui/arrange/ArrangeLayout.h"
#include "gui/arrange/ArrangeRowPainter.h"
#include "gui/widgets/ScreenPopups.h"
#include "project/Project.h"

class QScrollBar;
class QSlider;
class QToolButton;

namespace trelvo::gui {

class ImageLibrary;
class PositionDisplays;

// The mute and automation pictures of the library.
HeaderImages headerImages(const ImageLibrary& library);

// The arrange area of the main window: rulers, marker lanes, track headers
// and rows, scrollers, sliders and the overview, at the positions of the
// window's inner coordinates (the widget covers the whole inner area; the
// transport bar and the info panel are the main window's children placed on
// top of it; the position displays in the top-left corner are the view's
// own child). It reads and changes the project directly and through the song
// model's operations.
//
// The shell serves the song model's observer calls with it: redrawArrange
// for every row and header, serveTrackRedraws for the flagged rows (and the
// header redraws, which set request 3), redrawMarkerLanes and redrawRulers,
// songPositionChanged on the player's position signal and after a locate,
// updateArrangeScrollers; and answers its signals.
//
// Rows and headers are painted into per-row images that the per-track redraw
// requests and view changes invalidate; the rulers and the overview have one
// image each. A position update repaints only the cursor lines and the
// position displays.
class ArrangeView : public QWidget, private ArrangeHost {
    Q_OBJECT

public:
    explicit ArrangeView(Project& project, QWidget* parent = nullptr);
    ~ArrangeView() override;

    // mouse_wheel_swap of the environment settings.
    void setMouseWheelSwap(bool swap) { wheelSwap_ = swap; }
    void setHeaderImages(HeaderImages images);
    // Where a new marker's value is asked (at the pointer); by default the
    // view's own popups.
    void setPopups(PopupAsker& popups) { popups_ = &popups; }

    // Everything again: rows (with headers when asked), rulers when asked,
    // cursors, overview and scrollers.
    void redrawArrange(bool headers = true, bool rulers = true);
    // What the per-track redraw requests ask for; they are cleared.
    void serveTrackRedraws(bool withHeaders = true);
    void redrawMarkerLanes();
    void redrawRulers();
    // The song position moved (the player's report or a locate): following,
    // then the cursor lines and the position displays.
    void songPositionChanged();
    // The edit position moved: its cursor line.
    void editPositionChanged();
    void updateArrangeScrollers();
    // What moving the horizontal scroller does: the view starts at the beat.
    void scrollBeatsTo(int beat);
    // What the vertical wheel does: the track list moves by rows.
    void scrollTracksBy(int rows);
    // The row height refitted to the rows area (whole rows, the nearest
    // count for the present height): on start, when the window is resized
    // and when the height slider or the keys change it.
    void fitRows();

    // The view's own areas, for the shell and the tests.
    ArrangeLayout layout() const { return ArrangeLayout(project_.view, size()); }
    const ArrangeGestures& gestures() const { return gestures_; }
    // The bar, time and marker displays in the top-left corner.
    PositionDisplays& positionDisplays() { return *displays_; }

Q_SIGNALS:
    // A double-click on the active sequence: the editor opens on it.
    void editorRequested(trelvo::Sequence* sequence);
    // A press on the bar ruler set the song position (the player and the
    // sync service are to hear of it).
    void songPositionSet(trelvo::Tick position);
    void loopEdited();
    // The text-marker chooser asks to locate there.
    void locateRequested(trelvo::Tick position);

protected:
    // The overview's tooltip; the other controls are widgets with their own.
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // ArrangeHost
    void setSongPosition(Tick position) override;
    void loopChanged() override { Q_EMIT loopEdited(); }
    void openEditor(Sequence& sequence) override { Q_EMIT editorRequested(&sequence); }
    PopupAsker& popups() override { return *popups_; }
    QPoint popupPoint() const override;

    struct RowCache {
        int track = -1;
        Tick left = 0;  // the left tick the row was painted for
        bool rowValid = false;
        bool headerValid = false;
        QImage row;
        QImage header;
    };

    void press(QMouseEvent* event, bool doubleClick);
    void afterGesture();
    void syncTransientState();
    void countVisible();
    void placeControls();
    void updateBehindControls(const QRect& area);
    RowCache& cacheFor(int track);
    void releaseHiddenRows();
    const QImage& rowImage(int track);
    bool shiftRow(RowCache& cache, const ArrangeLayout& l);
    void redrawAfterSidewaysScroll();
    void redrawAfterScroll();
    const QImage& headerImage(int track);
    void paintTop(QPainter& painter);
    void paintCursors(QPainter& painter);
    void paintInvertedColumn(QPainter& painter, int x, int columns, std::uint16_t pattern);
    void paintGestureFeedback(QPainter& painter) const;
    QRect cursorRect(int x, int width) const;
    int cursorX(Tick tick) const;
    void showChooser();

    Project& project_;
    ArrangeGestures gestures_;
    HeaderImages images_;
    TextStamps text_;
    ScreenPopups ownPopups_;
    PopupAsker* popups_ = &ownPopups_;
    bool wheelSwap_ = false;

    std::vector<RowCache> rows_;
    QImage top_;  // rulers and marker lanes
    bool topValid_ = false;
    QImage overview_;
    bool overviewValid_ = false;
    // What the caches were painted for.
    trelvo::ArrangeViewState cachedView_{};
    QSize cachedSize_;

    // Where the cursor lines were last drawn, to repaint just those columns.
    int songCursorX_ = -1;
    int editCursorX_ = -1;

    QScrollBar* horizontal_ = nullptr;
    QScrollBar* vertical_ = nullptr;
    QSlider* zoom_ = nullptr;
    QSlider* height_ = nullptr;
    QToolButton* chooser_ = nullptr;
    PositionDisplays* displays_ = nullptr;
    bool updatingControls_ = false;
    bool bandShown_ = false;
};

}  // namespace trelvo::gui
