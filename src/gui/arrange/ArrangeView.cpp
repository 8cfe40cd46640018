/*
 * Shows the track area as a widget assembled from cached images: one strip for lanes and rulers, a
 * row and a header per visible track, and the overview's track lines. Input from the scrollers,
 * the wheel or the gestures changes the view state in the project; the redraw methods then mark
 * images stale and ask for an update, and paintEvent rebuilds the stale images it needs before
 * drawing them. Redraws clamp the view state before they set the scrollers from it. Cursor lines
 * are drawn last, as inverted copies of the cached images, so moving one within the view needs no
 * rebuild.
 */
#include "gui/arrange/ArrangeView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <QCursor>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>

#include "gui/arrange/ArrangeFollow.h"
#include "gui/arrange/ArrangeRulerPainter.h"
#include "gui/draw/ImageLibrary.h"
#include "gui/draw/CatalogText.h"
#include "gui/draw/DeviceImage.h"
#include "gui/draw/GestureKeys.h"
#include "gui/draw/DrawingPrimitives.h"
#include "gui/draw/PenTable.h"
#include "gui/widgets/PositionDisplays.h"
#include "midi/TransportCommands.h"
#include "model/Markers.h"

namespace trelvo::gui {

namespace {

constexpr int kTopHeight = kRulerTop + 16;  // marker lanes and both rulers

// The catalog texts of the controls' tooltips.
constexpr int kBeatsTip = 441;
constexpr int kTracksTip = 442;
constexpr int kZoomTip = 443;
constexpr int kTrackHeightTip = 444;
constexpr int kTextMarkersTip = 445;
constexpr int kOverviewTip = 448;

Modifiers modifiersOf(Qt::KeyboardModifiers m) {
    return {.shift = (m & Qt::ShiftModifier) != 0,
            .alt = gestureAltHeld(m),
            .control = gestureControlHeld(m)};
}

// Qt's raster engine hands fills of 64 lines and more to its thread pool,
// whose hand-over costs far more than filling a narrow strip: tall fills go
// in bands below that.
constexpr int kBandLines = 48;

// A strip of 100 lines is filled as 48, 48 and 4. An empty rectangle has its bottom above its top,
// so the loop doesn't run.
void fillInBands(QPainter& painter, const QRect& r, const QColor& color) {
    for (int y = r.top(); y <= r.bottom(); y += kBandLines)
        painter.fillRect(QRect(r.left(), y, r.width(), std::min(kBandLines, r.bottom() - y + 1)), color);
}

// Leaves out the left tick and the first track: a scroll keeps the row images, and rowImage and
// paintEvent deal with a new left tick on their own.
bool sameGeometry(const trelvo::ArrangeViewState& a, const trelvo::ArrangeViewState& b) {
    return a.trackHeight == b.trackHeight && a.arrangeZoom == b.arrangeZoom &&
           a.nameColumnWidth == b.nameColumnWidth;
}

}  // namespace

ArrangeView::ArrangeView(Project& project, QWidget* parent)
    : QWidget(parent), project_(project), gestures_(project, *this) {
    setAccessibleName(QStringLiteral("Arrange"));
    // Qt won't clear the widget before a paint, so paintEvent has to cover the dirty area itself;
    // that is why it fills the parts no image covers.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);

    // The controls have the view as their parent, which deletes them. The sliders' ranges are set
    // before the signals are connected below: setRange can move the value and emit valueChanged,
    // which would write a slider's minimum into the project.
    horizontal_ = new QScrollBar(Qt::Horizontal, this);
    horizontal_->setAccessibleName(QStringLiteral("Beats"));
    horizontal_->setToolTip(catalogQString(kBeatsTip));
    vertical_ = new QScrollBar(Qt::Vertical, this);
    vertical_->setAccessibleName(QStringLiteral("Tracks"));
    vertical_->setToolTip(catalogQString(kTracksTip));
    zoom_ = new QSlider(Qt::Horizontal, this);
    zoom_->setAccessibleName(QStringLiteral("Zoom"));
    zoom_->setToolTip(catalogQString(kZoomTip));
    zoom_->setRange(kMinZoom, kMaxZoom);
    height_ = new QSlider(Qt::Vertical, this);
    height_->setAccessibleName(QStringLiteral("Track height"));
    height_->setToolTip(catalogQString(kTrackHeightTip));
    height_->setRange(kMinTrackHeight, kMaxTrackHeight);
    chooser_ = new QToolButton(this);
    chooser_->setAccessibleName(QStringLiteral("Text markers"));
    chooser_->setToolTip(catalogQString(kTextMarkersTip));
    chooser_->setText(QStringLiteral("▾"));
    chooser_->setAutoRaise(true);

    // updatingControls_ is set while updateArrangeScrollers writes values from the project into
    // the controls; without the check those changes would come back as if the user had scrolled.
    connect(horizontal_, &QScrollBar::valueChanged, this, [this](int beat) {
        if (!updatingControls_) scrollBeatsTo(beat);
    });
    connect(vertical_, &QScrollBar::valueChanged, this, [this](int first) {
        if (updatingControls_) return;
        project_.view.firstVisibleTrack = first;
        redrawAfterScroll();
    });
    connect(zoom_, &QSlider::valueChanged, this, [this](int zoom) {
        if (updatingControls_) return;
        project_.view.arrangeZoom = static_cast<std::uint16_t>(zoom);
        redrawArrange(false, true);
    });
    connect(height_, &QSlider::valueChanged, this, [this](int height) {
        if (updatingControls_) return;
        project_.view.trackHeight = static_cast<std::uint16_t>(height);
        redrawArrange(true, false);
    });
    // While the slider is dragged the height is taken as it is; the release fits it to the
    // widget's height, so the handle doesn't jump during the drag.
    connect(height_, &QSlider::sliderReleased, this, [this] { fitRows(); });
    connect(chooser_, &QToolButton::clicked, this, [this] { showChooser(); });

    // Comes before resize, because resizeEvent places and refreshes the controls, the displays
    // included.
    displays_ = new PositionDisplays(project_, this);
    resize(1280, 800);
}

ArrangeView::~ArrangeView() = default;

// The order must follow the members of HeaderImages, as nothing but position ties a picture to its
// use.
HeaderImages headerImages(const ImageLibrary& library) {
    return {library.picture(Picture::MuteOn), library.picture(Picture::MuteOff),
            library.picture(Picture::Automation)};
}

void ArrangeView::setHeaderImages(HeaderImages images) {
    images_ = std::move(images);
    redrawArrange(true, false);
}

// --- Redraws ------------------------------------------------------------------

void ArrangeView::redrawArrange(bool headers, bool rulers) {
    // First, since the scroller values below come from the clamped state and its row and beat
    // counts.
    syncTransientState();
    for (RowCache& cache : rows_) {
        cache.rowValid = false;
        if (headers) cache.headerValid = false;
    }
    if (rulers) {
        topValid_ = false;
        displays_->refreshMarkers();
        displays_->refreshPosition();
    }
    // Scrolling sideways only moves the overview's range box.
    if (headers) overviewValid_ = false;
    updateArrangeScrollers();
    updateBehindControls(rect());
}

// The scrollers and sliders repaint themselves when their values change;
// repainting them with every redraw of the rows would double its cost.
void ArrangeView::updateBehindControls(const QRect& area) {
    QRegion region(area);
    for (const QWidget* control : {static_cast<QWidget*>(horizontal_), static_cast<QWidget*>(vertical_),
                                   static_cast<QWidget*>(zoom_), static_cast<QWidget*>(height_),
                                   static_cast<QWidget*>(chooser_), static_cast<QWidget*>(displays_)})
        region -= control->geometry();
    // update only queues the region; Qt merges such requests and calls paintEvent later, so
    // several redraw calls for one change still lead to one paint.
    update(region);
}

// Collects the redraw requests left in the track states and turns them into stale images and
// update areas. A request is cleared as it is read, for hidden tracks as well: these have no
// images to refresh once a paint has ended by releasing them.
void ArrangeView::serveTrackRedraws(bool withHeaders) {
    const ArrangeLayout l = layout();
    const int first = project_.view.firstVisibleTrack;
    const int visible = l.visibleTracks();
    for (int track = 0; track < kMaxTracks; ++track) {
        TrackRowState& state = project_.row(track);
        const RedrawRequest request = state.redraw;
        if (request == RedrawRequest::None) continue;
        state.redraw = RedrawRequest::None;
        // Depends on the order of RedrawRequest: Content and the values after it also make the
        // overview stale, whether or not the track's row is visible.
        if (request >= RedrawRequest::Content) {
            overviewValid_ = false;
            update(l.overviewRect());
        }
        if (track < first || track >= first + visible) continue;
        RowCache& cache = cacheFor(track);
        cache.rowValid = false;
        // The row is stale whatever was requested; the header only when it was asked for by name,
        // or on Content if the caller wants headers too.
        if (request == RedrawRequest::Header || (withHeaders && request == RedrawRequest::Content))
            cache.headerValid = false;
        update(QRect(0, l.rowTop(track), width(), project_.view.trackHeight));
    }
}

// Lanes and rulers share one cached image, so neither can be redrawn without the other;
// redrawRulers therefore just calls this.
void ArrangeView::redrawMarkerLanes() {
    displays_->refreshMarkers();
    topValid_ = false;
    updateBehindControls(QRect(0, 0, width(), kTopHeight));
}

void ArrangeView::redrawRulers() { redrawMarkerLanes(); }

// Window column of a tick, or -1 when it lies outside the visible part of the track area. The
// painting and update code takes a negative column to mean that no line is shown.
int ArrangeView::cursorX(Tick tick) const {
    const ArrangeLayout l = layout();
    const int x = l.tickToX(tick);
    if (tick < project_.view.arrangeLeftTick || x > l.trackAreaRight()) return -1;
    return x;
}

// The empty rectangle for -1 makes update do nothing, so callers needn't check whether the old or
// the new line is visible.
QRect ArrangeView::cursorRect(int x, int lineWidth) const {
    if (x < 0) return {};
    return {x, kRulerTop, lineWidth, layout().rowsBottom() - kRulerTop};
}

void ArrangeView::songPositionChanged() {
    const Tick position = project_.songPosition.load(std::memory_order_relaxed);
    if (followPosition(project_, position)) {
        redrawAfterSidewaysScroll();
        return;
    }
    // Many positions fall on the same column, and then no strip is repainted. Otherwise the old
    // strip has to be repainted along with the new one, or the old line would stay on screen.
    const int x = cursorX(position);
    if (x != songCursorX_) {
        update(cursorRect(songCursorX_, 2));
        update(cursorRect(x, 2));
        songCursorX_ = x;
    }
    displays_->refreshPosition();
}

void ArrangeView::editPositionChanged() {
    const int x = cursorX(project_.editPosition);
    if (x == editCursorX_) return;
    update(cursorRect(editCursorX_, 1));
    update(cursorRect(x, 1));
    editCursorX_ = x;
}

void ArrangeView::updateArrangeScrollers() {
    const trelvo::ArrangeViewState& view = project_.view;
    // Stays set until the last value is written, as setRange can emit valueChanged too when it
    // clamps the old value.
    updatingControls_ = true;
    const int top = view.arrangeLeftTick / kTicksPerBeat;
    const int beats = std::max(1, view.visibleBeats);
    // The range reaches at least to the end of the current view, which may lie past the song. With
    // 100 beats of song, 40 visible and the view at beat 120, the total is 160 and the largest
    // value 120, so the scroller can show where the view is.
    const int totalBeats = std::max<int>(project_.songLength, top + beats);
    horizontal_->setRange(0, std::max(0, totalBeats - beats));
    horizontal_->setPageStep(beats);
    horizontal_->setValue(top);
    const int rows = std::max(1, view.visibleRows);
    const int totalTracks = view.firstVisibleTrack + rows < project_.trackCount
                                ? view.firstVisibleTrack + rows
                                : project_.trackCount + 1;
    vertical_->setRange(0, std::max(view.firstVisibleTrack, totalTracks - rows));
    vertical_->setPageStep(rows);
    vertical_->setValue(view.firstVisibleTrack);
    zoom_->setValue(view.arrangeZoom);
    height_->setValue(view.trackHeight);
    updatingControls_ = false;
}

// Values from a damaged file are kept to the ranges the view can show, when
// the view is redrawn as a whole (after a load, New or a view change).
void ArrangeView::syncTransientState() {
    trelvo::ArrangeViewState& view = project_.view;
    view.trackHeight = static_cast<std::uint16_t>(std::clamp<int>(view.trackHeight, kMinTrackHeight, kMaxTrackHeight));
    view.arrangeZoom = static_cast<std::uint16_t>(std::clamp<int>(view.arrangeZoom, kMinZoom, kMaxZoom));
    view.nameColumnWidth = static_cast<std::uint16_t>(std::clamp<int>(view.nameColumnWidth, kMinNameColumn, kMaxNameColumn));
    // Whole beats, because shiftRow counts the distance between two left ticks in beats.
    view.arrangeLeftTick = std::max<Tick>(0, beatFloor(view.arrangeLeftTick));
    // The count itself is allowed, which puts the empty row after the last track at the top.
    view.firstVisibleTrack = std::clamp(view.firstVisibleTrack, 0, static_cast<int>(project_.trackCount));
    // Comes last, so that the counts are taken from the clamped values.
    countVisible();
}

// The visible rows and beats follow the widget's size; nothing saved does.
void ArrangeView::countVisible() {
    const ArrangeLayout l = layout();
    project_.view.visibleRows = l.visibleTracks();
    project_.view.visibleBeats = l.visibleBeats();
}

void ArrangeView::fitRows() {
    project_.view.trackHeight = static_cast<std::uint16_t>(fitTrackHeight(height(), project_.view.trackHeight));
    redrawArrange(true, false);
}

void ArrangeView::scrollBeatsTo(int beat) {
    setLeftTick(project_, beat * kTicksPerBeat);
    checkFollow(project_);
    redrawAfterSidewaysScroll();
}

// The rows keep their images: after a sideways scroll each is shifted when
// it is painted next and only the columns that came into view are painted
// anew; after a vertical one only the rows that came into view are painted.
void ArrangeView::redrawAfterSidewaysScroll() {
    topValid_ = false;
    redrawAfterScroll();
}

void ArrangeView::redrawAfterScroll() {
    // No row is marked stale: rowImage compares the image's left tick with the view's, and images
    // are kept by track, so a scroll in either direction is noticed there.
    syncTransientState();
    updateArrangeScrollers();
    updateBehindControls(rect());
}

void ArrangeView::scrollTracksBy(int rows) {
    trelvo::ArrangeViewState& view = project_.view;
    // One empty row after the last track stays reachable: with 10 tracks and 4 visible rows the
    // top row may go up to 7, which shows tracks 7 to 9 and the empty row.
    const int last = std::max(0, project_.trackCount + 1 - view.visibleRows);
    const int first = std::clamp(view.firstVisibleTrack + rows, 0, std::max(last, 0));
    if (first == view.firstVisibleTrack) return;
    view.firstVisibleTrack = first;
    redrawAfterScroll();
}

// --- Caches ---------------------------------------------------------------------

// By track, so that the rows a vertical scroll keeps need no repaint; only
// the visible ones keep their images (releaseHiddenRows).
ArrangeView::RowCache& ArrangeView::cacheFor(int track) {
    // Growing the container may move its entries, so a reference from an earlier call must not be
    // kept across this one.
    if (static_cast<std::size_t>(track) >= rows_.size()) rows_.resize(static_cast<std::size_t>(track) + 1);
    return rows_[static_cast<std::size_t>(track)];
}

// Assigning an empty entry drops the images but keeps the indices, so memory for pixels follows
// the visible rows and not the track count.
void ArrangeView::releaseHiddenRows() {
    const int first = project_.view.firstVisibleTrack;
    const int last = first + layout().visibleTracks() - 1;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const int track = static_cast<int>(i);
        if (track >= first && track <= last) continue;
        rows_[i] = RowCache{};
    }
}

// Brings the image up to date by the cheapest way that works: left as it is, shifted, or painted
// whole. The reference points into the cache and should be used at once.
const QImage& ArrangeView::rowImage(int track) {
    RowCache& cache = cacheFor(track);
    const ArrangeLayout l = layout();
    const Tick left = project_.view.arrangeLeftTick;
    const QSize size(l.trackAreaRight() - l.trackAreaLeft() + 1, project_.view.trackHeight);
    if (cache.track != track) {
        cache.track = track;
        cache.rowValid = cache.headerValid = false;
    }
    const qreal ratio = devicePixelRatioF();
    // Shifting needs a valid image of the right size and pixel ratio. When shiftRow declines, the
    // cleared flag sends the row to the full paint below; the tick is stored either way, as both
    // ways end with an image for the new one.
    if (cache.rowValid && fitsDevice(cache.row, size, ratio) && cache.left != left) {
        if (!shiftRow(cache, l)) cache.rowValid = false;
        cache.left = left;
    }
    if (!cache.rowValid || !fitsDevice(cache.row, size, ratio)) {
        if (!fitsDevice(cache.row, size, ratio)) cache.row = makeDeviceImage(size, ratio, QImage::Format_RGB32);
        paintTrackRow(cache.row, project_, l, track, text_);
        cache.rowValid = true;
        cache.left = left;
    }
    return cache.row;
}

// A scroll by whole beats moves every column by the same number of pixels
// when beats times zoom is a multiple of 4 (the zoom counts pixels per four
// beats); then the image is shifted and the new columns and the boxes at
// both edges (whose names and edge marks stick to the edges) are painted.
bool ArrangeView::shiftRow(RowCache& cache, const ArrangeLayout& l) {
    const int zoom = project_.view.arrangeZoom;
    // Positive when the view went back and the picture must move right. At zoom 16, going from
    // beat 8 to beat 10 gives -2 beats and -2 * 16 / 4 = -8 pixels, so the last 8 columns are new.
    const Tick beats = (cache.left - project_.view.arrangeLeftTick) / kTicksPerBeat;
    // At zoom 6 one beat is 1.5 pixels and can't be shifted; two beats are 12 / 4 = 3 pixels and
    // can.
    if ((beats * zoom) % 4 != 0) return false;
    const std::int64_t shift = std::int64_t{beats} * zoom / 4;
    const int width = logicalSize(cache.row).width();
    if (shift == 0) return true;
    // When about half the columns or more would be new, the row is painted whole instead.
    if (shift >= width / 2 || shift <= -width / 2) return false;
    // Whole device pixels only: at a fractional ratio the row is painted anew.
    const qreal ratio = cache.row.devicePixelRatio();
    if (ratio != std::floor(ratio)) return false;
    const int d = static_cast<int>(shift);
    const int deviceShift = d * static_cast<int>(ratio);
    // Bytes per line that survive the shift, at one QRgb per pixel as in the RGB32 images rowImage
    // makes. Source and target overlap, which memmove allows and memcpy doesn't.
    const std::size_t moved = static_cast<std::size_t>(cache.row.width() - std::abs(deviceShift)) * sizeof(QRgb);
    uchar* bits = cache.row.bits();
    for (int y = 0; y < cache.row.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(bits + y * cache.row.bytesPerLine());
        std::memmove(line + std::max(0, deviceShift), line + std::max(0, -deviceShift), moved);
    }
    const PixelRange fresh = d > 0 ? PixelRange{0, d - 1} : PixelRange{width + d, width - 1};
    // By now the pixels have moved, so a refusal, as for a row showing automation, leaves a wrong
    // picture; returning false makes rowImage paint over it.
    if (!paintTrackRow(cache.row, project_, l, cache.track, text_, fresh)) return false;
    paintTrackRow(cache.row, project_, l, cache.track, text_, PixelRange{0, 0});
    paintTrackRow(cache.row, project_, l, cache.track, text_, PixelRange{width - 1, width - 1});
    return true;
}

const QImage& ArrangeView::headerImage(int track) {
    RowCache& cache = cacheFor(track);
    const QSize size(project_.view.nameColumnWidth + 1, project_.view.trackHeight);
    if (cache.track != track) {
        cache.track = track;
        cache.rowValid = cache.headerValid = false;
    }
    const qreal ratio = devicePixelRatioF();
    if (!cache.headerValid || !fitsDevice(cache.header, size, ratio)) {
        if (!fitsDevice(cache.header, size, ratio)) cache.header = makeDeviceImage(size, ratio, QImage::Format_RGB32);
        paintTrackHeader(cache.header, project_, track, images_, text_);
        cache.headerValid = true;
    }
    return cache.header;
}

void ArrangeView::paintTop(QPainter& painter) {
    const QSize size(width(), kTopHeight);
    const qreal ratio = devicePixelRatioF();
    if (!topValid_ || !fitsDevice(top_, size, ratio)) {
        if (!fitsDevice(top_, size, ratio)) top_ = makeDeviceImage(size, ratio, QImage::Format_RGB32);
        QPainter p(&top_);
        prepareGuiPainter(p);
        const ArrangeLayout l = layout();
        // The grey stays visible between the lanes and beside the track area, where the painters
        // below fill nothing.
        top_.fill(PenTable::standard().color(pens::kGrey));
        paintMarkerLanes(p, project_, l, text_);
        paintSmpteRuler(p, project_, l, text_);
        paintBarRuler(p, project_, l, text_);
        topValid_ = true;
    }
    const DeviceGrid grid(top_);
    for (int y = 0; y < grid.logicalHeight(); y += kBandLines) {
        const int bottom = std::min(grid.end(std::min(y + kBandLines, grid.logicalHeight()) - 1), top_.height());
        painter.drawImage(QPoint(0, y), top_, QRect(0, grid.first(y), top_.width(), bottom - grid.first(y)));
    }
}

// --- Painting -----------------------------------------------------------------------

bool ArrangeView::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    // The overview is painted and isn't a child widget, so its tooltip is chosen by position here.
    // Passing its rectangle makes Qt hide the tip when the mouse leaves it.
    const QRect overview = layout().overviewRect();
    if (overview.contains(help->pos())) {
        QToolTip::showText(help->globalPos(), catalogQString(kOverviewTip), this, overview);
    } else {
        QToolTip::hideText();
        event->ignore();
    }
    return true;
}

// Painting only reads the view state: the caches follow what it says.
void ArrangeView::paintEvent(QPaintEvent* event) {
    // cachedView_ is the view as last painted, so the comparison also catches changes to the view
    // state that came without a redraw call. The overview's track lines depend on the widget's
    // size but not on zoom or row height, so here just a resize makes them stale.
    if (!sameGeometry(cachedView_, project_.view) || cachedSize_ != size()) {
        for (RowCache& cache : rows_) cache.rowValid = cache.headerValid = false;
        topValid_ = false;
        if (cachedSize_ != size()) overviewValid_ = false;
        cachedView_ = project_.view;
        cachedSize_ = size();
    }
    if (cachedView_.arrangeLeftTick != project_.view.arrangeLeftTick) {
        topValid_ = false;
        cachedView_.arrangeLeftTick = project_.view.arrangeLeftTick;
    }
    const QRegion& dirty = event->region();
    QPainter painter(this);
    prepareGuiPainter(painter);
    const ArrangeLayout l = layout();
    const trelvo::ArrangeViewState& view = project_.view;
    // Only what no cached image covers gets the background: a fill of the
    // whole widget would cost as much as all the rows.
    QRegion uncovered = dirty;
    uncovered -= QRect(0, 0, width(), kTopHeight);
    uncovered -= QRect(0, kRowsTop, l.trackAreaRight() + 1, l.visibleTracks() * view.trackHeight);
    uncovered -= l.overviewRect();
    const QColor background = PenTable::standard().color(pens::kGrey);
    for (const QRect& r : uncovered) fillInBands(painter, r, background);

    if (dirty.intersects(QRect(0, 0, width(), kTopHeight))) paintTop(painter);

    const int visible = l.visibleTracks();
    for (int slot = 0; slot < visible; ++slot) {
        const int track = view.firstVisibleTrack + slot;
        const int top = l.rowTop(track);
        if (dirty.intersects(QRect(l.trackAreaLeft(), top, l.trackAreaRight() - l.trackAreaLeft() + 1, view.trackHeight)))
            painter.drawImage(l.trackAreaLeft(), top, rowImage(track));
        if (dirty.intersects(QRect(0, top, view.nameColumnWidth + 1, view.trackHeight)))
            painter.drawImage(0, top, headerImage(track));
    }
    // The column divider between headers and rows.
    const int c = view.nameColumnWidth;
    if (dirty.intersects(QRect(c - 2, kRowsTop, 4, l.rowsSpace()))) {
        line(painter, pens::kWhite, c + 1, kRowsTop, c + 1, l.rowsBottom() - 1);
    }
    if (dirty.intersects(l.overviewRect())) {
        const QSize size = l.overviewRect().size();
        const qreal ratio = devicePixelRatioF();
        if (!overviewValid_ || !fitsDevice(overview_, size, ratio)) {
            if (!fitsDevice(overview_, size, ratio))
                overview_ = makeDeviceImage(size, ratio, QImage::Format_ARGB32_Premultiplied);
            // The image may be reused and still hold old lines; the transparent ground lets the
            // box with the visible range show through.
            overview_.fill(Qt::transparent);
            QPainter p(&overview_);
            prepareGuiPainter(p);
            p.translate(-l.overviewRect().topLeft());
            paintOverviewTracks(p, project_, l);
            overviewValid_ = true;
        }
        // The range box is drawn anew and the cached lines laid over it, which is why a scroll
        // needn't walk the sequences again.
        paintOverviewFrame(painter, project_, l);
        painter.drawImage(l.overviewRect().topLeft(), overview_);
    }
    paintGestureFeedback(painter);
    // Comes after the feedback: the cursor columns are copied from the cached images, which don't
    // contain the feedback, and replace what is under them.
    paintCursors(painter);
    releaseHiddenRows();
}

void ArrangeView::paintGestureFeedback(QPainter& painter) const {
    const ArrangeLayout l = layout();
    if (const auto span = gestures_.draggedSpan()) {
        const int x1 = std::max(l.trackAreaLeft(), l.tickToX(span->start));
        const int x2 = std::min(l.trackAreaRight(), l.tickToX(span->end));
        if (x1 <= x2) fillRect(painter, pens::kPaleBlue, x1, kRulerTop + 2, x2, kRulerTop + 6);
    }
    if (const auto band = gestures_.rubberBand()) {
        // A drag can run in any direction, so the corners are sorted first. From track 5 up to
        // track 3 the band covers rows 3 to 5, ending one line above row 6.
        const int x1 = std::clamp(l.tickToX(std::min(band->tickA, band->tickB)), l.trackAreaLeft(), l.trackAreaRight());
        const int x2 = std::clamp(l.tickToX(std::max(band->tickA, band->tickB)), l.trackAreaLeft(), l.trackAreaRight());
        const int y1 = std::max(kRowsTop, l.rowTop(std::min(band->trackA, band->trackB)));
        const int y2 = std::min(l.rowsBottom() - 1, l.rowTop(std::max(band->trackA, band->trackB) + 1) - 1);
        bevelBox(painter, pens::kBlack, pens::kBlack, x1, y1, x2, y2);
    }
}

// The cursor lines show as the inverse of what lies under them, taken from
// the cached images (a raster XOR would also flip the alpha of an ARGB
// surface and turn the line black).
void ArrangeView::paintCursors(QPainter& painter) {
    const ArrangeLayout l = layout();
    const int song = cursorX(project_.songPosition.load(std::memory_order_relaxed));
    // Two columns wide, but one if the cursor stands on the last column of the track area.
    if (song >= 0) paintInvertedColumn(painter, song, std::min(2, l.trackAreaRight() - song + 1), 0xFFFF);
    const int edit = cursorX(project_.editPosition);
    if (edit >= 0) paintInvertedColumn(painter, edit, 1, kDashedPattern);
}

void ArrangeView::paintInvertedColumn(QPainter& painter, int x, int columns, std::uint16_t pattern) {
    const ArrangeLayout l = layout();
    const trelvo::ArrangeViewState& view = project_.view;
    // Coordinates are logical; the copy holds the source's device pixels.
    auto invert = [&](const QImage& source, int sourceX, int sourceY, int lines, int y) {
        if (lines <= 0) return;
        const DeviceGrid grid(source);
        const int left = grid.first(sourceX);
        const int top = grid.first(sourceY);
        // Works on a copy, because the cached image has to stay as it is for the next paint.
        QImage column = source.copy(left, top, grid.end(sourceX + columns - 1) - left,
                                    grid.end(sourceY + lines - 1) - top);
        for (int i = 0; i < lines; ++i) {
            // The pattern's top bit belongs to the top of the bar ruler.
            if ((pattern & (0x8000u >> ((y + i - kRulerTop) % 16))) == 0) continue;
            for (int row = grid.first(sourceY + i) - top; row < grid.end(sourceY + i) - top && row < column.height(); ++row) {
                QRgb* pixels = reinterpret_cast<QRgb*>(column.scanLine(row));
                for (int c = 0; c < column.width(); ++c) pixels[c] ^= 0x00ffffff;
            }
        }
        painter.drawImage(x, y, column);
    };
    paintTop(painter);  // makes sure the rulers' image is current
    invert(top_, x, kRulerTop, kTopHeight - kRulerTop, kRulerTop);
    // The gap between the bar ruler and the first row.
    const QImage gap = [&] {
        // No cached image covers these lines, so a plain one in the background colour is made for
        // them.
        QImage image = makeDeviceImage(QSize(columns, kRowsTop - kTopHeight), devicePixelRatioF(),
                                       QImage::Format_RGB32);
        image.fill(PenTable::standard().color(pens::kGrey));
        return image;
    }();
    invert(gap, 0, 0, kRowsTop - kTopHeight, kTopHeight);
    const int visible = l.visibleTracks();
    for (int slot = 0; slot < visible; ++slot) {
        const int track = view.firstVisibleTrack + slot;
        invert(rowImage(track), x - l.trackAreaLeft(), 0, view.trackHeight, l.rowTop(track));
    }
}

// A new size moves the controls and changes how many rows and beats show;
// the row height is refitted only when the window asks (fitRows).
void ArrangeView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeControls();
    countVisible();
    for (RowCache& cache : rows_) cache.rowValid = cache.headerValid = false;
    topValid_ = overviewValid_ = false;
    updateArrangeScrollers();
    displays_->refreshMarkers();
    displays_->refreshPosition();
    update();
}

void ArrangeView::placeControls() {
    const ArrangeLayout l = layout();
    horizontal_->setGeometry(l.horizontalScrollerRect());
    vertical_->setGeometry(l.verticalScrollerRect());
    zoom_->setGeometry(l.zoomSliderRect());
    height_->setGeometry(l.heightSliderRect());
    displays_->followColumnWidth();
    displays_->move(0, 0);
    chooser_->setGeometry(l.chooserRect());
    // The displays were created later and so lie above the chooser in Qt's stacking order; raising
    // it keeps it clickable where they overlap.
    chooser_->raise();
}

// --- Mouse ------------------------------------------------------------------------------

void ArrangeView::press(QMouseEvent* event, bool doubleClick) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    const ArrangeLayout l = layout();
    if (l.hitTest(at.x(), at.y()).area == ArrangeArea::Overview) {
        setLeftTick(project_, l.overviewLeftTick(at.x(), project_.songLength, project_.view.visibleBeats));
        redrawAfterSidewaysScroll();
        return;
    }
    gestures_.press(l, at, modifiersOf(event->modifiers()), doubleClick);
    afterGesture();
}

void ArrangeView::mousePressEvent(QMouseEvent* event) { press(event, false); }
// Qt sends this in place of the second press, so it has to start a gesture just as a press does.
void ArrangeView::mouseDoubleClickEvent(QMouseEvent* event) { press(event, true); }

void ArrangeView::mouseMoveEvent(QMouseEvent* event) {
    if (gestures_.drag() == ArrangeGestures::Drag::None) return;
    gestures_.move(layout(), event->position().toPoint());
    afterGesture();
}

void ArrangeView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || gestures_.drag() == ArrangeGestures::Drag::None) return;
    gestures_.release(layout(), event->position().toPoint());
    afterGesture();
}

void ArrangeView::afterGesture() {
    using Drag = ArrangeGestures::Drag;
    const Drag drag = gestures_.drag();
    if (gestures_.takeScrolled()) redrawAfterSidewaysScroll();
    if (drag == Drag::ColumnDivider || !sameGeometry(cachedView_, project_.view)) {
        displays_->followColumnWidth();
        redrawArrange(true, true);
    }
    serveTrackRedraws(true);
    // Markers, the loop, the song length and the current markers live above
    // the rows; the span and the rubber band follow the drag.
    redrawMarkerLanes();
    // The band is drawn over the rows: they are repainted while it changes
    // and once more when it has gone.
    if (drag == Drag::RubberBand || bandShown_) updateBehindControls(layout().trackAreaRect());
    bandShown_ = drag == Drag::RubberBand;
    updateArrangeScrollers();
    editPositionChanged();
    // Comes last, as following the position may scroll the view once more.
    songPositionChanged();
}

void ArrangeView::wheelEvent(QWheelEvent* event) {
    // Qt reports 120 for one notch of an ordinary wheel, positive when turned away from the user;
    // the signs are flipped so that this scrolls towards the first track.
    const QPoint steps = event->angleDelta() / 120;
    int h = -steps.x();
    int v = -steps.y();
    bool swap = wheelSwap_;
    if (gestureAltHeld(event->modifiers())) swap = !swap;
    // Qt may already have turned an Alt + vertical turn into a horizontal
    // one: take that back, so that Alt inverts the setting exactly once.
    if ((event->modifiers() & Qt::AltModifier) && steps.y() == 0 && steps.x() != 0) std::swap(h, v);
    if (swap) std::swap(h, v);
    if (h != 0) {
        const trelvo::ArrangeViewState& view = project_.view;
        // One notch moves about a sixth of the visible range, in whole beats: with 50 beats in
        // view, 50 / 6 = 8.
        setLeftTick(project_, view.arrangeLeftTick + h * (view.visibleBeats / 6) * kTicksPerBeat);
        checkFollow(project_);
        redrawAfterSidewaysScroll();
    }
    if (v != 0) scrollTracksBy(v);
    event->accept();
}

// --- Host -----------------------------------------------------------------------------------

void ArrangeView::setSongPosition(Tick position) {
    // Stored first, since songPositionChanged reads the position back from the project.
    project_.songPosition.store(position, std::memory_order_relaxed);
    setPositionMarkers(project_);
    Q_EMIT songPositionSet(position);
    songPositionChanged();
}

QPoint ArrangeView::popupPoint() const {
    return QCursor::pos();
}

void ArrangeView::showChooser() {
    QMenu menu(this);
    for (int n = 0; n < kChooserTextMarkers; ++n) {
        const Marker* marker = chooserTextMarker(project_, n);
        if (marker == nullptr) break;
        const Tick position = static_cast<Tick>(marker->position);
        // The action keeps the position and not the marker's address, so it doesn't depend on the
        // marker still being in the list when chosen.
        menu.addAction(QString::fromUtf8(marker->text.c_str()), this,
                       [this, position] { Q_EMIT locateRequested(position); });
    }
    if (menu.isEmpty()) return;
    // exec blocks until the menu closes, so the menu can live on the stack. Choosing an entry just
    // emits a request; moving there is left to the receiver.
    menu.exec(mapToGlobal(chooser_->geometry().bottomLeft()));
}

}  // namespace trelvo::gui
