/*
 * Shows one sequence for editing in a widget with two faces, a piano face with a note area and a
 * controller face with lanes. Scroll, zoom and face live in the project's EditorViewState;
 * sliders, keys and wheel change it, and layout() computes positions from it. Code that alters one
 * of these has to call invalidate() afterwards, which marks the cached note list and note picture
 * stale, syncs the controls and schedules a repaint. Mouse input goes to the gestures object
 * instead. paintEvent rebuilds stale caches and draws running drags, cursors and the info strip on
 * top.
 */
#include "gui/editor/EditorView.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QWheelEvent>

#include "editing/EditorSession.h"
#include "editing/NoteMarking.h"
#include "gui/draw/DrawingPrimitives.h"
#include "gui/draw/GestureKeys.h"
#include "gui/draw/PenTable.h"
#include "gui/editor/EditorPainter.h"
#include "gui/editor/EditorTexts.h"
#include "model/EventList.h"
#include "model/Sequence.h"
#include "project/Project.h"

namespace trelvo::gui {

namespace {

// The null entry stands for the button whose label comes from the catalog; the constructor tests
// for it before building the string.
constexpr const char* kGridLabels[kGridButtons] = {"1/4", "1/8", "1/16", "1/32", "1/64", nullptr};
constexpr const char* kLengthLabels[kLengthButtons] = {"1/1", "1/2", "1/4", "1/8", "1/16", "1/32"};

EditorModifiers modifiersOf(Qt::KeyboardModifiers m) {
    return {.shift = (m & Qt::ShiftModifier) != 0,
            .alt = gestureAltHeld(m),
            .control = gestureControlHeld(m)};
}

// The parent owns the button. Without a focus policy a click leaves the keyboard focus where it
// was, so the arrow keys keep reaching the editor.
QPushButton* pushButton(QWidget* parent, const QString& label, bool checkable) {
    auto* button = new QPushButton(label, parent);
    button->setCheckable(checkable);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

EditorView::EditorView(Project& project, EditorSession& session, QWidget* parent)
    : QWidget(parent),
      project_(project),
      session_(session),
      gestures_(project, session, project.editorView, *this),
      preview_(project) {
    setAccessibleName(QStringLiteral("Editor"));
    // Qt no longer erases the widget before a paint, so paintEvent has to cover every pixel
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Delivers moves without a pressed button too; the hover branch of mouseMoveEvent depends on
    // them.
    setMouseTracking(true);
    // The stored state is brought into range before the layout and the controls read it.
    clampEditorView(project_.editorView);

    face_ = pushButton(this, text::catalogQString(text::kFaceButton), false);
    connect(face_, &QPushButton::clicked, this, [this] { switchFace(); });

    height_ = new QSlider(Qt::Vertical, this);
    height_->setAccessibleName(QStringLiteral("Row height"));
    // A vertical slider has its maximum at the top; inverted, the smallest height is at the top.
    height_->setInvertedAppearance(true);
    vertical_ = new QScrollBar(Qt::Vertical, this);
    vertical_->setAccessibleName(QStringLiteral("Keys"));
    zoom_ = new QSlider(Qt::Horizontal, this);
    zoom_->setAccessibleName(QStringLiteral("Zoom"));
    // Set before valueChanged is connected: setRange can raise the slider's initial value to the
    // minimum, and the signal would then overwrite the stored zoom.
    zoom_->setRange(kMinEditorZoom, kMaxEditorZoom);
    horizontal_ = new QScrollBar(Qt::Horizontal, this);
    horizontal_->setAccessibleName(QStringLiteral("Sixteenths"));
    for (QWidget* control : std::initializer_list<QWidget*>{height_, vertical_, zoom_, horizontal_})
        control->setFocusPolicy(Qt::NoFocus);

    // One slider serves both faces: the level becomes the lane height or the row height, depending
    // on the face shown. updateControls gives it the matching range.
    connect(height_, &QSlider::valueChanged, this, [this](int level) {
        if (updatingControls_) return;
        EditorViewState& view = project_.editorView;
        if (controllerFace()) {
            view.laneHeight = static_cast<std::uint16_t>(level);
        } else {
            view.rowHeight = static_cast<std::uint16_t>(level);
        }
        invalidate();
    });
    // While the slider is dragged, the lane height follows it unchanged; the fit to the window
    // waits for the release.
    connect(height_, &QSlider::sliderReleased, this, [this] {
        if (controllerFace()) refitLanes();
    });
    connect(vertical_, &QScrollBar::valueChanged, this, [this](int top) {
        if (updatingControls_) return;
        if (controllerFace()) {
            setFirstLane(top);
        } else {
            // The scroll bar counts from the top and the view state from the bottom, so the value
            // is mirrored. With 20 white keys visible, top 0 gives kWhiteKeys - 20, the highest
            // position, and a top of kWhiteKeys - 20 gives 0.
            setLowestWhiteKey(kWhiteKeys - layout().visibleWhiteKeys() - top);
        }
    });
    connect(zoom_, &QSlider::valueChanged, this, [this](int level) {
        if (updatingControls_) return;
        project_.editorView.zoom = static_cast<std::uint16_t>(level);
        invalidate();
    });
    // The bar counts sixteenths of 64 ticks: value 10 scrolls to tick 640.
    connect(horizontal_, &QScrollBar::valueChanged, this, [this](int top) {
        if (!updatingControls_) scrollTo(Tick{top} * 64);
    });

    for (int i = 0; i < kGridButtons; ++i) {
        const QString label = kGridLabels[i] != nullptr ? QString::fromLatin1(kGridLabels[i])
                                                        : text::catalogQString(text::kFreeGrid);
        QPushButton* button = pushButton(this, label, true);
        button->setAutoExclusive(true);
        connect(button, &QPushButton::clicked, this, [this, i] {
            project_.editorView.gridExponent = static_cast<std::uint8_t>(gridOfButton(i));
        });
        grid_[static_cast<std::size_t>(i)] = button;
    }
    triplet_ = pushButton(this, text::catalogQString(text::kTriplet), true);
    // Unlike clicked, toggled also fires when updateControls sets the button, but the session then
    // only gets back the value just read from it.
    connect(triplet_, &QPushButton::toggled, this, [this](bool on) { session_.setTriplet(on); });
    for (int i = 0; i < kLengthButtons; ++i) {
        QPushButton* button = pushButton(this, QString::fromLatin1(kLengthLabels[i]), true);
        button->setAutoExclusive(true);
        connect(button, &QPushButton::clicked, this, [this, i] {
            project_.editorView.lengthIndex = static_cast<std::int8_t>(i);
        });
        length_[static_cast<std::size_t>(i)] = button;
    }
    resize(800, 600);
}

EditorView::~EditorView() = default;

// The keyboard is painted directly in paintEvent and is not part of the cached note picture, so a
// plain update is enough.
void EditorView::setKeyImages(QImage white, QImage black) {
    whiteKey_ = std::move(white);
    blackKey_ = std::move(black);
    update();
}

// Built anew at each call from the view state and the widget size. It hides QWidget::layout(),
// which returns a QLayout.
EditorLayout EditorView::layout() const {
    return EditorLayout(project_.editorView, size());
}

// Mode 1 is the controller face; any other value counts as the piano face.
bool EditorView::controllerFace() const {
    return project_.editorView.editorMode == 1;
}

// --- Opening and the view state ---------------------------------------------------------

void EditorView::showSequence(Tick editPosition) {
    // A running gesture ends before the track and the view change under it.
    gestures_.abandon();
    Sequence* sequence = session_.sequence();
    // Track -1 tells the preview that there is no sequence.
    preview_.setTrack(sequence != nullptr ? sequence->track : -1);
    EditorViewState& view = project_.editorView;
    clampEditorView(view);
    const EditorLayout l = layout();
    // Half the visible sixteenths, at 32 ticks each, go to the left of the edit position, which
    // centres it; the mask then rounds down to a sixteenth. With 40 visible and an edit position
    // of 4100, 4100 - 1280 = 2820 becomes 2816. Near the start the result can be negative, so the
    // next line limits it to 0.
    const Tick left = (editPosition - Tick{l.visibleSixteenths()} * 32) & ~Tick{63};
    view.leftTick = std::max<Tick>(0, left);
    // The bounds start crossed. The first note-on uncrosses them, so if lowest is still above
    // highest after the walk, no note was found and the whole key range is used.
    int lowest = 127, highest = 0;
    if (sequence != nullptr) {
        for (EventWalker walk(sequence->source().events); !walk.done(); walk.advance()) {
            const Event& e = walk.event();
            if (!e.isNoteOn()) continue;
            lowest = std::min<int>(lowest, e.data1);
            highest = std::max<int>(highest, e.data1);
        }
    }
    if (lowest > highest) {
        lowest = 0;
        highest = 127;
    }
    // Centres the view on the middle of the range used, not on the average of the notes: keys 48
    // and 72 give 60, however many notes lie at either end. Half the visible white keys go below
    // that key, limited at 0.
    const int middle = (highest + lowest) / 2;
    view.lowestWhiteKey = static_cast<std::int16_t>(std::max(0, keyToWhiteKey(middle) - l.visibleWhiteKeys() / 2));
    if (controllerFace()) refitLanes();
    invalidate();
}

void EditorView::switchFace() {
    // Gesture, preview sound and marks belong to the face being left, so they are cleared before
    // the mode changes.
    gestures_.abandon();
    preview_.stop();
    if (Sequence* sequence = session_.sequence()) clearMarks(*sequence);
    EditorViewState& view = project_.editorView;
    view.editorMode = static_cast<std::int8_t>(controllerFace() ? 0 : 1);
    // controllerFace() now reads the new mode: the lanes are fitted only when switching to the
    // controller face.
    if (controllerFace()) refitLanes();
    invalidate();
}

void EditorView::refitLanes() {
    // The fitted height replaces the one it was computed from, so the next fit starts from this
    // result.
    project_.editorView.laneHeight = static_cast<std::uint16_t>(fitLaneHeight(height(), project_.editorView.laneHeight));
    invalidate();
}

// Rounds down to a whole sixteenth, so 200 becomes 192, and limits at 0, so callers may pass a
// negative tick. There is no upper limit here; updateControls widens the scroll bar's range to
// take in the new position.
void EditorView::scrollTo(Tick leftTick) {
    const Tick left = std::max<Tick>(0, leftTick & ~Tick{63});
    if (left == project_.editorView.leftTick) return;
    project_.editorView.leftTick = left;
    invalidate();
}

void EditorView::setLowestWhiteKey(int white) {
    const int limited = std::clamp(white, 0, layout().highestLowestWhiteKey());
    // An unchanged position returns early and keeps the cached note picture, for instance when a
    // key is held at the end of the range.
    if (limited == project_.editorView.lowestWhiteKey) return;
    project_.editorView.lowestWhiteKey = static_cast<std::int16_t>(limited);
    invalidate();
}

void EditorView::setFirstLane(int lane) {
    // The list counts one row more than the session has lanes. With 6 lanes and 4 visible the last
    // first lane is 3; when everything fits, it is 0.
    const int last = std::max(0, session_.lanes().count() + 1 - layout().visibleLanes());
    const int limited = std::clamp(lane, 0, last);
    if (limited == project_.editorView.firstLane) return;
    project_.editorView.firstLane = static_cast<std::uint16_t>(limited);
    invalidate();
}

void EditorView::stopSounding() {
    gestures_.abandon();
    preview_.stop();
}

// --- Redraws ---------------------------------------------------------------------------------

void EditorView::invalidate() {
    // The caches are only marked here. notes() and noteArea() rebuild them at the next paint, so
    // several calls in a row cost one rebuild.
    notesValid_ = false;
    noteAreaValid_ = false;
    updateControls();
    update();
}

void EditorView::redraw(EditorRedraw what) {
    if (what == EditorRedraw::None) {
        // With nothing to rebuild, the cached picture stays and only what is drawn over it is
        // refreshed.
        update();
        return;
    }
    if (includes(what, EditorRedraw::Events) || includes(what, EditorRedraw::Marks) ||
        includes(what, EditorRedraw::Lanes)) {
        notesValid_ = false;
        noteAreaValid_ = false;
    }
    // The lane count sets the vertical scroll bar's range, so a change to the lanes has to reach
    // the controls as well.
    if (includes(what, EditorRedraw::Lanes)) updateControls();
    update();
}

void EditorView::changed(EditorRedraw what) {
    // While marked notes are dragged the cache keeps everything else: a step
    // repaints only the dragged notes over it.
    const bool dragging = gestures_.drag() == EditorGestures::Drag::Move ||
                          gestures_.drag() == EditorGestures::Drag::Resize;
    // The span list is dropped, since the dragged notes have new positions, but noteAreaValid_
    // stays set because the picture holds only the unmarked notes. A title change takes the full
    // route even during a drag.
    if (dragging && !includes(what, EditorRedraw::Title)) {
        notesValid_ = false;
        update();
    } else {
        redraw(what);
    }
    // Emitted last, so receivers find the caches already marked stale.
    if (includes(what, EditorRedraw::Events) || includes(what, EditorRedraw::Title)) Q_EMIT eventsChanged(what);
}

void EditorView::editPositionMoved() {
    // The cursor lines are painted over the cached picture, so moving one leaves the caches valid.
    update();
    Q_EMIT editPositionFollowed();
}

void EditorView::cursorsMoved() {
    update(layout().noteAreaRect());
}

void EditorView::showLength(int lengthIndex) {
    // An index without a button is ignored. setChecked emits toggled but not clicked, so the
    // handler that stores lengthIndex does not run.
    if (lengthIndex >= 0 && lengthIndex < kLengthButtons) length_[static_cast<std::size_t>(lengthIndex)]->setChecked(true);
}

void EditorView::updateControls() {
    const EditorViewState& view = project_.editorView;
    const EditorLayout l = layout();
    // setRange and setValue emit valueChanged, and the handlers would write half-updated values
    // back into the view state. The flag makes them return at once, and has to be cleared again at
    // the end or the sliders would stay without effect.
    updatingControls_ = true;
    const int visible = std::max(1, l.visibleSixteenths());
    // The range covers the song or, if the view stands beyond its end, the view. With songLength
    // 10, the left edge at sixteenth 50 and 20 visible, max(40, 70) = 70, so the bar runs to 50
    // and can show that position.
    const int total = std::max<int>(project_.songLength * 4, view.leftTick / 64 + visible);
    horizontal_->setRange(0, std::max(0, total - visible));
    horizontal_->setPageStep(visible);
    horizontal_->setValue(view.leftTick / 64);
    zoom_->setValue(view.zoom);
    if (controllerFace()) {
        // The range comes before the value in both branches, because setValue limits to the range
        // in force, which may still be the other face's.
        height_->setRange(kMinLaneHeight, kMaxLaneHeight);
        height_->setValue(view.laneHeight);
        const int lanes = std::max(1, l.visibleLanes());
        vertical_->setRange(0, std::max(0, session_.lanes().count() + 1 - lanes));
        vertical_->setPageStep(lanes);
        vertical_->setValue(view.firstLane);
    } else {
        height_->setRange(kMinRowHeight, kMaxRowHeight);
        height_->setValue(view.rowHeight);
        const int keys = l.visibleWhiteKeys();
        vertical_->setRange(0, std::max(0, kWhiteKeys - keys));
        vertical_->setPageStep(std::max(1, keys));
        // The inverse of the mirroring in the scroll bar's handler: the highest position of the
        // keys gives 0.
        vertical_->setValue(std::max(0, kWhiteKeys - l.lowestWhiteKey() - keys));
    }
    const int gridButton = buttonOfGrid(view.gridExponent);
    // A negative index means that no button matches the stored grid, and no grid button is
    // touched.
    if (gridButton >= 0) grid_[static_cast<std::size_t>(gridButton)]->setChecked(true);
    length_[static_cast<std::size_t>(std::clamp<int>(view.lengthIndex, 0, kLengthButtons - 1))]->setChecked(true);
    triplet_->setChecked(session_.triplet());
    updatingControls_ = false;
}

void EditorView::placeControls() {
    const EditorLayout l = layout();
    face_->setGeometry(l.faceButtonRect());
    height_->setGeometry(l.heightSliderRect());
    vertical_->setGeometry(l.verticalScrollerRect());
    zoom_->setGeometry(l.zoomSliderRect());
    horizontal_->setGeometry(l.horizontalScrollerRect());
    for (int i = 0; i < kGridButtons; ++i) grid_[static_cast<std::size_t>(i)]->setGeometry(l.gridButtonRect(i));
    triplet_->setGeometry(l.tripletRect());
    for (int i = 0; i < kLengthButtons; ++i) length_[static_cast<std::size_t>(i)]->setGeometry(l.lengthButtonRect(i));
}

// A new size lays the controls out again and redraws everything; the lane
// height is refitted to it.
void EditorView::resizeEvent(QResizeEvent* event) {
    // The controls are placed first. Both branches below end in invalidate(), since refitLanes()
    // calls it too.
    QWidget::resizeEvent(event);
    placeControls();
    if (controllerFace()) {
        refitLanes();
    } else {
        invalidate();
    }
}

// --- Painting -----------------------------------------------------------------------------------

const std::vector<NoteSpan>& EditorView::notes() {
    // Without a sequence the list is empty. The returned reference is to the member, so its
    // contents change at the next rebuild.
    if (!notesValid_) {
        notes_.clear();
        if (const Sequence* sequence = session_.sequence()) noteSpans(*sequence, notes_);
        notesValid_ = true;
    }
    return notes_;
}

const QImage& EditorView::noteArea() {
    const EditorLayout l = layout();
    // One column wider on each side than the layout's rectangle. paintEvent uses the same
    // adjustment to leave out the background and to place the picture, so the three have to change
    // together.
    const QRect area = l.noteAreaRect().adjusted(-1, 0, 1, 0);
    const bool forDrag = gestures_.drag() == EditorGestures::Drag::Move ||
                         gestures_.drag() == EditorGestures::Drag::Resize;
    // Made at the screen's pixel ratio, painted in the window's coordinates.
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(area.size()) * ratio).toSize();
    // Rebuilt when marked stale, when the size or pixel ratio changed, or when a move or resize
    // drag began or ended. The last case takes the marked notes out of the picture and later puts
    // them back.
    if (!noteAreaValid_ || noteArea_.size() != pixels || forDrag != noteAreaForDrag_) {
        if (noteArea_.size() != pixels) {
            // A new QImage has uninitialised pixels, so paintNoteBackground has to cover the whole
            // picture.
            noteArea_ = QImage(pixels, QImage::Format_RGB32);
            noteArea_.setDevicePixelRatio(ratio);
        }
        QPainter p(&noteArea_);
        prepareGuiPainter(p);
        // The painters use window coordinates; this moves the area's top left corner to the
        // picture's origin.
        p.translate(-area.topLeft());
        paintNoteBackground(p, l, project_.editorView);
        paintNotes(p, l, project_.editorView, notes(), forDrag ? NotesShown::UnmarkedOnly : NotesShown::All);
        noteAreaValid_ = true;
        noteAreaForDrag_ = forDrag;
    }
    return noteArea_;
}

// Returns -1 for a tick left of the view or past the right edge, and callers skip the line then. A
// tick exactly on the right edge is still shown.
int EditorView::cursorX(Tick tick) const {
    const EditorLayout l = layout();
    if (tick < project_.editorView.leftTick) return -1;
    const int x = l.tickToX(tick);
    return x > l.areaRight() ? -1 : x;
}

void EditorView::paintCursorLines(QPainter& painter) {
    const EditorLayout l = layout();
    const int top = kEditorAreaTop + 1;
    const int bottom = l.bottom() - 1;
    // Complement mode keeps the lines visible on any colour beneath. It has to be switched off
    // again, because the info strip and labels are painted afterwards with the same painter.
    setComplement(painter, true);
    // The position is atomic; relaxed order is enough because no other data is read on the
    // strength of it.
    const int song = cursorX(project_.songPosition.load(std::memory_order_relaxed));
    // The song line is two columns wide, song and song + 1, and narrows to one at the right edge.
    if (song >= 0) fillRect(painter, pens::kBlack, song, top, std::min(song + 1, l.areaRight()), bottom);
    const int edit = cursorX(project_.editPosition);
    if (edit >= 0) dashedLine(painter, pens::kBlack, edit, top, edit, bottom, kDashedPattern);
    setComplement(painter, false);
}

void EditorView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    prepareGuiPainter(painter);
    const EditorLayout l = layout();
    const EditorViewState& view = project_.editorView;
    // The background only where no area paints over it: filling all of a
    // large window first would cost as much as the notes.
    QRegion background(rect());
    if (controllerFace()) {
        const int lanes = l.visibleLanes();
        if (lanes > 0) {
            // The last pixel row of the lowest visible lane. QRect built from two points includes
            // both corners, so the label and body rectangles leave column 70 in the background
            // region.
            const int last = l.laneTop(lanes) - 1;
            background -= QRect(QPoint(2, kEditorAreaTop), QPoint(69, last));  // the labels
            background -= QRect(QPoint(71, kEditorAreaTop), QPoint(l.laneBodyRight(), last));
        }
    } else {
        background -= l.noteAreaRect().adjusted(-1, 0, 1, 0);
    }
    for (const QRect& r : background) fillRect(painter, pens::kGrey, r.left(), r.top(), r.right(), r.bottom());
    paintEditorRuler(painter, project_, l, view, session_.sequence());
    if (controllerFace()) {
        paintLanes(painter, l, view, session_);
    } else {
        paintKeyNameBox(painter, l, gestures_.pointerKey());
        paintKeyboard(painter, l, whiteKey_, blackKey_, gestures_.pointerKey());
        const QRect area = l.noteAreaRect().adjusted(-1, 0, 1, 0);
        // The cached picture comes first, and all that changes during a drag goes over it: dragged
        // notes, velocity bars, the new note and the rubber band.
        painter.drawImage(area.topLeft(), noteArea());
        const EditorGestures::Drag drag = gestures_.drag();
        if (drag == EditorGestures::Drag::Move || drag == EditorGestures::Drag::Resize)
            paintMarkedNotesComplemented(painter, l, view, notes());
        if (drag == EditorGestures::Drag::Velocity) paintVelocityBars(painter, l, view, notes());
        if (const auto created = gestures_.newNote()) {
            int top = 0, bottom = 0;
            // False for a key that has no bar in the current view; nothing is drawn then.
            if (l.keyBar(created->key, top, bottom)) {
                const int x1 = l.tickToX(created->on);
                const int x2 = std::min(l.areaRight(), l.tickToX(created->off));
                // The right edge is cut at the area's border, and the maximum keeps it from
                // falling left of x1, so the box has no negative width.
                raisedBox(painter, pens::kAmber, 1, x1, top, std::max(x1, x2), bottom);
            }
        }
        if (const auto band = gestures_.rubberBand()) {
            setComplement(painter, true);
            bevelBox(painter, pens::kBlack, pens::kBlack, band->left(), band->top(), band->right(), band->bottom());
            setComplement(painter, false);
        }
    }
    // After both faces' contents, because complementing works on the pixels already there.
    paintCursorLines(painter);
    paintInfoStrip(painter, l, controllerFace(),
                   session_.sequence() != nullptr ? session_.reference().value(*session_.sequence())
                                                  : std::nullopt);
    const QPoint grid = l.gridLabelAt();
    drawText(painter, pens::kBlack, grid.x(), grid.y(), text::catalogQString(text::kGrid), width() - 1);
    const QPoint length = l.lengthLabelAt();
    drawText(painter, pens::kBlack, length.x(), length.y(), text::catalogQString(text::kLength), width() - 1);
}

// --- Mouse, keys and wheel ------------------------------------------------------------------------

void EditorView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    setFocus(Qt::MouseFocusReason);
    gestures_.press(layout(), event->position().toPoint(), modifiersOf(event->modifiers()));
    update();
}

void EditorView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Moves without a drag only update the hover; during one they go to the gesture.
    if (gestures_.drag() == EditorGestures::Drag::None) {
        gestures_.hover(layout(), at);
        return;
    }
    gestures_.move(layout(), at);
}

void EditorView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    gestures_.release(layout(), event->position().toPoint());
    update();
}

void EditorView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // A popup of our own takes the focus for a moment; anything else ends
    // the press and its sound.
    if (event->reason() != Qt::PopupFocusReason) stopSounding();
}

// Returns true for a key that belongs to the editor, even if a limit kept the view from moving, so
// that it is not passed on.
bool EditorView::handleKey(int qtKey, bool shift) {
    EditorViewState& view = project_.editorView;
    const EditorLayout l = layout();
    const bool lanes = controllerFace();
    switch (qtKey) {
        case Qt::Key_Up:
            if (lanes) {
                // The unsigned 16-bit lane is promoted to int, so 0 - 1 is -1 here, and
                // setFirstLane limits it to 0.
                setFirstLane(view.firstLane - 1);
            } else if (shift) {
                view.rowHeight = static_cast<std::uint16_t>(std::min<int>(view.rowHeight + 1, kMaxRowHeight));
                invalidate();
            } else {
                // Seven white keys are one octave.
                setLowestWhiteKey(l.lowestWhiteKey() + 7);
            }
            return true;
        case Qt::Key_Down:
            if (lanes) {
                if (view.firstLane + l.visibleLanes() < session_.lanes().count() + 1) setFirstLane(view.firstLane + 1);
            } else if (shift) {
                // Tested before the subtraction, so the height stops at the minimum.
                if (view.rowHeight > kMinRowHeight) {
                    view.rowHeight = static_cast<std::uint16_t>(view.rowHeight - 1);
                    invalidate();
                }
            } else {
                setLowestWhiteKey(l.lowestWhiteKey() - 7);
            }
            return true;
        case Qt::Key_Right:
            if (shift) {
                view.zoom = static_cast<std::uint16_t>(std::min<int>(view.zoom + 1, kMaxEditorZoom));
                invalidate();
            } else {
                // A third of the view in whole sixteenths: with 48 visible, 16 sixteenths or 1024
                // ticks. Dividing before multiplying by 64 keeps the step on the sixteenth raster.
                scrollTo(view.leftTick + Tick{l.visibleSixteenths() / 3} * 64);
            }
            return true;
        case Qt::Key_Left:
            if (shift) {
                if (view.zoom > kMinEditorZoom) {
                    view.zoom = static_cast<std::uint16_t>(view.zoom - 1);
                    invalidate();
                }
            } else {
                scrollTo(view.leftTick - Tick{l.visibleSixteenths() / 3} * 64);
            }
            return true;
        case Qt::Key_Delete:
            // The command reports what it altered, and changed() turns that into stale caches and,
            // for events or title, the eventsChanged signal.
            changed(deleteCommand(project_, session_, DeleteTrigger::Key));
            return true;
        default:
            return false;
    }
}

void EditorView::keyPressEvent(QKeyEvent* event) {
    // Escape is taken only during a drag; otherwise it reaches the ignore() below.
    if (event->key() == Qt::Key_Escape && gestures_.drag() != EditorGestures::Drag::None) {
        gestures_.abort();
        update();
        event->accept();
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Combinations with Control, Alt or Meta are left to the window; Shift is passed on as the
    // variant of the arrow keys.
    if ((mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0 &&
        handleKey(event->key(), (mods & Qt::ShiftModifier) != 0)) {
        event->accept();
        return;
    }
    event->ignore();  // the window passes it on to the main window's keys
}

void EditorView::wheelEvent(QWheelEvent* event) {
    // Qt reports 120 units for one notch of a common wheel. The signs are turned, so a turn away
    // from the user gives v = -1, which moves towards higher keys or earlier lanes.
    const QPoint steps = event->angleDelta() / 120;
    int h = -steps.x();
    int v = -steps.y();
    bool swap = wheelSwap_;
    if (event->modifiers() & Qt::AltModifier) {
        swap = !swap;
        // Qt may have turned an Alt + vertical turn into a horizontal one.
        if (steps.y() == 0 && steps.x() != 0) std::swap(h, v);
    }
    // With wheelSwap_ off and Alt held, a notch that arrives as x = 120 gives h = -1, v = 0. The
    // first swap restores it to the vertical, and this one makes it scroll sideways by a sixth of
    // the view.
    if (swap) std::swap(h, v);
    const EditorViewState& view = project_.editorView;
    const EditorLayout l = layout();
    if (h != 0) scrollTo(view.leftTick + h * Tick{l.visibleSixteenths() / 6} * 64);
    if (v != 0) {
        if (controllerFace()) {
            setFirstLane(view.firstLane + v);
        } else {
            setLowestWhiteKey(l.lowestWhiteKey() - 3 * v);
        }
    }
    event->accept();
}

}  // namespace trelvo::gui
