/*
 * Shows the visible strips from cached images, with the level meters painted over them, and hands
 * the mouse to the gestures. Changes from gestures, track edits and position signals only mark a
 * cached strip invalid and ask for an update; the next paint event renders it again. The caches
 * and shown levels have one entry for each strip of the list, hidden ones included, so
 * followStripCount must run before they are indexed. first_ is the leftmost strip and is kept in
 * step with the scroller.
 */
#include "gui/mixer/MixerView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include "gui/draw/CatalogText.h"
#include "gui/draw/DrawingPrimitives.h"
#include "gui/draw/GestureKeys.h"
#include "gui/draw/PenTable.h"
#include "project/MixerCommands.h"
#include "project/Project.h"

namespace trelvo::gui {

namespace {

// Taken off in each updateMeters, so the speed of the fall depends on how often that runs.
constexpr int kLevelDecay = 5;
// The position signal's pace at 120 beats a minute: every 32 ticks.
constexpr int kFallMilliseconds = 62;
// A new window shows up to eight strips, and room for at least four, so
// that its menu strip fits.
constexpr int kStripsShownFirst = 8;
constexpr int kStripsRoomFirst = 4;

// Catalogue numbers of the tooltip texts.
constexpr int kScrollerTip = 425;
constexpr int kKnobTip = 426;
constexpr int kPanoramaTip = 427;
constexpr int kVolumeTip = 428;
constexpr int kMuteTip = 429;

Modifiers modifiersOf(Qt::KeyboardModifiers m) {
    return {.shift = (m & Qt::ShiftModifier) != 0,
            .alt = gestureAltHeld(m),
            .control = gestureControlHeld(m)};
}

}  // namespace

MixerView::MixerView(Project& project, QWidget* parent)
    : QWidget(parent), project_(project), gestures_(project, *this) {
    setAccessibleName(QStringLiteral("Mixer strips"));
    // Qt does not clear the background then, so paintEvent has to cover the strips, the space
    // beside them and the space below.
    setAttribute(Qt::WA_OpaquePaintEvent);
    scroller_ = new QScrollBar(Qt::Horizontal, this);
    scroller_->setAccessibleName(QStringLiteral("Strips"));
    scroller_->setToolTip(catalogQString(kScrollerTip));
    connect(scroller_, &QScrollBar::valueChanged, this, [this](int first) {
        if (!updatingScroller_) scrollToStrip(first);
    });
    fall_ = new QTimer(this);
    fall_->setInterval(kFallMilliseconds);
    connect(fall_, &QTimer::timeout, this, [this] { fallAfterStop(); });
    // Fills the caches and sets the scroller before the first paint.
    redrawMixerStrips();
}

MixerView::~MixerView() = default;

MixerLayout MixerView::layout() const {
    // Built anew at each call, so its first strip is already clamped to the present width and
    // strip count, even while first_ is not.
    return MixerLayout(size(), first_, project_.mixer.stripCount());
}

QSize MixerView::sizeHint() const {
    // Two strips ask for the width of four, 240, and twenty for that of eight, 480.
    const int strips = std::clamp(project_.mixer.stripCount(), kStripsRoomFirst, kStripsShownFirst);
    return {strips * kStripWidth, kMixerHeight};
}

QSize MixerView::minimumSizeHint() const {
    return {kStripWidth, kMixerHeight};
}

QString MixerView::toolTipAt(QPoint at) const {
    switch (layout().hitTest(at).part) {
        case StripPart::KnobButton:
        case StripPart::Knob:
            return catalogQString(kKnobTip);
        case StripPart::Panorama:
            return catalogQString(kPanoramaTip);
        case StripPart::Volume:
            return catalogQString(kVolumeTip);
        case StripPart::Mute:
            return catalogQString(kMuteTip);
        case StripPart::None:
            break;
    }
    return {};
}

// The strips are painted, not widgets: each control's tooltip comes from
// the hit test.
bool MixerView::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = toolTipAt(help->pos());
    if (tip.isEmpty()) {
        QToolTip::hideText();
        // Ignored so that the event can go on to the parent.
        event->ignore();
    } else {
        QToolTip::showText(help->globalPos(), tip, this);
    }
    return true;
}

void MixerView::redrawMixerStrips() {
    rebuildStrips(project_);
    resetCaches();
}

// Each strip with its tracks: what followTracks compares to tell a changed list from mere
// renaming.
std::vector<MixerView::StripUse> MixerView::stripUses() const {
    std::vector<StripUse> uses;
    const Mixer& mixer = project_.mixer;
    uses.reserve(static_cast<std::size_t>(mixer.stripCount()));
    for (int s = 0; s < mixer.stripCount(); ++s)
        uses.push_back({mixer.strip(s), mixer.stripChannel(s).tracks});
    return uses;
}

void MixerView::followTracks() {
    // Compared with what the strips show: whoever changed the tracks may
    // have rebuilt the list already.
    rebuildStrips(project_);
    // Equal lists also mean that the caches still fit the strips, as resetCaches sets both
    // together; the loop below depends on it.
    if (stripUses() != shownUses_) {
        resetCaches();
        return;
    }
    // The same strips: only renamed tracks to show.
    for (int s = 0; s < project_.mixer.stripCount(); ++s) {
        StripCache& cache = caches_[static_cast<std::size_t>(s)];
        // It will be painted from the project anyway.
        if (!cache.valid) continue;
        const MixerChannel& channel = project_.mixer.stripChannel(s);
        for (std::size_t t = 0; t < kTracksPerStrip; ++t) {
            const int track = channel.tracks[t];
            const QString name =
                track >= 0 ? fixedQString(project_.track(track).name) : QString();
            if (name != cache.face.trackNames[t]) {
                redrawStrip(s);
                break;
            }
        }
    }
}

void MixerView::resetCaches() {
    // The uses, caches and levels are replaced together, since they share the strip's index.
    shownUses_ = stripUses();
    const auto count = static_cast<std::size_t>(project_.mixer.stripCount());
    caches_.assign(count, StripCache{});
    // No level is -1, so each visible meter counts as changed until it has been painted.
    shownLevels_.assign(count, -1);
    // Whatever was changed before is shown now.
    for (int s = 0; s < project_.mixer.stripCount(); ++s)
        (void)project_.mixer.stripChannel(s).takeChangedParts();
    // A shorter list can leave first_ beyond its end; the layout gives the clamped value.
    first_ = layout().firstStrip();
    updateScroller();
    update();
}

// A load rebuilds the strip list before the windows hear of it: until then
// the view shows the new list.
void MixerView::followStripCount() {
    if (caches_.size() != static_cast<std::size_t>(project_.mixer.stripCount())) resetCaches();
}

void MixerView::updateOnPositionSignal() {
    updateMeters();
    redrawChangedStrips();
    // Started while the player still runs, so that the timer is there to take over once the
    // signals end.
    if (!fall_->isActive()) fall_->start();
}

void MixerView::fallAfterStop() {
    // While the player runs its signals let the meters fall.
    if (project_.playerRunning()) return;
    updateMeters();
    // Hidden strips count as well, so that none keeps a level when the timer stops.
    for (int s = 0; s < project_.mixer.stripCount(); ++s)
        if (project_.mixer.stripChannel(s).level.load(std::memory_order_relaxed) > 0) return;
    fall_->stop();
}

void MixerView::updateMeters() {
    followStripCount();
    project_.mixer.decayLevels(kLevelDecay);
    const MixerLayout l = layout();
    // Only visible meters are compared, with the level last painted. paintEvent stores that level,
    // not this loop, so a change is asked for until it has been painted.
    for (int s = l.firstStrip(); s < l.endStrip(); ++s) {
        const int level = project_.mixer.stripChannel(s).level.load(std::memory_order_relaxed);
        if (level != shownLevels_[static_cast<std::size_t>(s)]) update(l.meterRect(s));
    }
}

void MixerView::redrawChangedStrips() {
    followStripCount();
    const MixerLayout l = layout();
    for (int s = 0; s < project_.mixer.stripCount(); ++s) {
        if (project_.mixer.stripChannel(s).takeChangedParts() == 0) continue;
        // Hidden strips are marked too; they are painted afresh when scrolled into view.
        caches_[static_cast<std::size_t>(s)].valid = false;
        if (l.stripVisible(s)) update(l.stripRect(s));
    }
}

void MixerView::scrollToStrip(int first) {
    const int clamped = clampFirstStrip(first, project_.mixer.stripCount(), layout().visible());
    // Also ends the round trip when the scroller reports the position it was just given.
    if (clamped == first_) return;
    first_ = clamped;
    updateScroller();
    update();
}

void MixerView::updateScroller() {
    const MixerLayout l = layout();
    // Setting the range or the value can make the scroller report a change. Without the flag that
    // would reach scrollToStrip halfway through and could move first_.
    updatingScroller_ = true;
    scroller_->setGeometry(l.scrollerRect());
    scroller_->setRange(0, std::max(0, l.stripCount() - l.visible()));
    scroller_->setPageStep(l.visible());
    scroller_->setValue(first_);
    updatingScroller_ = false;
}

// The choice is a modal window: it opens after the release's handler has
// ended, so that no event loop runs inside it.
void MixerView::chooseController(int port, int channel, int current, ControllerAnswer answer) {
    // Without a chooser the answer is never called, and the knob keeps its controller.
    if (!chooser_) return;
    // With this as its context, the call is dropped if the view is destroyed before the event loop
    // reaches it.
    QTimer::singleShot(0, this, [this, port, channel, current, answer = std::move(answer)] {
        const QPointer<MixerView> alive(this);
        const int chosen = chooser_(this, port, channel, current);
        // The window may have gone while the choice was open.
        if (alive) answer(chosen);
    });
}

void MixerView::redrawStrip(int strip) {
    // A gesture may name a strip that the caches do not hold.
    if (strip < 0 || strip >= static_cast<int>(caches_.size())) return;
    caches_[static_cast<std::size_t>(strip)].valid = false;
    const MixerLayout l = layout();
    if (l.stripVisible(strip)) update(l.stripRect(strip));
}

void MixerView::redrawAllStrips() {
    for (StripCache& cache : caches_)
        cache.valid = false;
    update();
}

const QImage& MixerView::stripImage(int strip) {
    StripCache& cache = caches_[static_cast<std::size_t>(strip)];
    if (cache.valid) return cache.image;
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels: a ratio of 1.5 gives 90 by 576. The image is reused for later
    // paintings at the same ratio.
    if (cache.image.isNull() || cache.image.devicePixelRatio() != ratio) {
        cache.image = QImage(QSize(kStripWidth, kStripHeight) * ratio, QImage::Format_RGB32);
        cache.image.setDevicePixelRatio(ratio);
    }
    // Kept with the image, as followTracks compares its track names with the project's.
    cache.face = stripFace(project_, strip);
    paintStrip(cache.image, cache.face, text_);
    // The sunken look becomes part of the cached image, so both the press and the release must
    // invalidate the strip; the gestures do so through redrawStrip.
    const MixerHit held = gestures_.pressed();
    if (held.strip == strip && held.part == StripPart::KnobButton) {
        // The held button shows sunken.
        QPainter painter(&cache.image);
        prepareGuiPainter(painter);
        const int top = kKnobTop + held.knob * kKnobHeight;
        bevelBox(painter, pens::kBlack, pens::kWhite, kKnobButtonLeft, top, kKnobButtonRight,
                 top + kKnobHeight - 2);
    }
    cache.valid = true;
    return cache.image;
}

void MixerView::paintEvent(QPaintEvent* event) {
    // Comes before the layout and the indexing below, as the strip list may have been rebuilt
    // since the last paint.
    followStripCount();
    QPainter painter(this);
    prepareGuiPainter(painter);
    const QRect dirty = event->rect();
    const QRegion region = event->region();
    const MixerLayout l = layout();
    for (int s = l.firstStrip(); s < l.endStrip(); ++s) {
        const QRect r = l.stripRect(s);
        const QRegion needed = region.intersected(r);
        if (needed.isEmpty()) continue;
        const QRect meter = l.meterRect(s);
        // A position signal asks for the meters alone: the strip's image
        // is drawn only where more is needed.
        if (!needed.subtracted(QRegion(meter)).isEmpty()) drawInBands(painter, r.topLeft(), stripImage(s));
        // The strip image covers the meter's place, so the meter is painted after it.
        const int level = project_.mixer.stripChannel(s).level.load(std::memory_order_relaxed);
        paintMeter(painter, meter, level);
        shownLevels_[static_cast<std::size_t>(s)] = level;
    }
    // Right of the last strip, and the gap above the scroller.
    const int stripsRight = (l.endStrip() - l.firstStrip()) * kStripWidth;
    if (dirty.right() >= stripsRight)
        fillInBands(painter, pens::kGrey, stripsRight, 0, width() - 1, kStripHeight - 1);
    if (dirty.bottom() >= kStripHeight)
        fillInBands(painter, pens::kGrey, 0, kStripHeight, width() - 1, height() - 1);
    // Comes last because a name can run across several strips, whose images would cover it.
    paintClusterNames(painter, l, dirty);
}

// Under the first strip of each port its cluster's name, cut where the
// next port's strips begin.
void MixerView::paintClusterNames(QPainter& painter, const MixerLayout& l, const QRect& dirty) {
    const QRect band(0, kClusterBaseline - 11, width(), kStripHeight - kClusterBaseline + 11);
    if (!band.intersects(dirty)) return;
    const int end = l.endStrip();
    // Each round takes one run of neighbouring strips with the same port. Ports 0, 0, 1 give a
    // name across 0 to 119 and one across 120 to 179. A run that begins left of the view starts at
    // its first visible strip, so its name stays readable.
    for (int s = l.firstStrip(); s < end;) {
        const int port = project_.mixer.strip(s).port;
        int next = s + 1;
        while (next < end && project_.mixer.strip(next).port == port)
            ++next;
        const QString name = fixedQString(project_.ports.output(port).clusterName);
        const int left = l.stripLeft(s);
        // The position is plain arithmetic and holds for the end strip too, though that one is not
        // painted.
        const int right = l.stripLeft(next) - 1;
        fillRect(painter, pens::kGrey, left, band.top(), right, kStripHeight - 1);
        if (!name.isEmpty())
            text_.draw(painter, pens::kBlack, left + 2, kClusterBaseline, name, right - 2);
        s = next;
    }
}

void MixerView::resizeEvent(QResizeEvent*) {
    // A wider window can show strips further left: of 12 strips with the first at 6, room for 8
    // moves the first to 4.
    first_ = layout().firstStrip();
    updateScroller();
    update();
}

void MixerView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The press indexes strips by the present list, so the caches are matched to it first.
    followStripCount();
    gestures_.press(layout(), event->position().toPoint(), modifiersOf(event->modifiers()));
}

void MixerView::mouseMoveEvent(QMouseEvent* event) {
    // Moves without the left button belong to no gesture.
    if ((event->buttons() & Qt::LeftButton) == 0) return;
    gestures_.move(layout(), event->position().toPoint());
}

void MixerView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    gestures_.release(layout(), event->position().toPoint(), modifiersOf(event->modifiers()));
}

}  // namespace trelvo::gui
