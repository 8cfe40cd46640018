/*
 * Paints the parts of the editor window: the ruler, the note area with its notes and velocity
 * bars, the keyboard, the controller lanes and the info strip. Each function takes its positions
 * from the EditorLayout and keeps nothing between calls, so the caller decides which parts to
 * repaint. Order matters where parts overlap: paintNoteBackground draws its box over the whole
 * note area and so comes before the notes and velocity bars. The lanes are painted in two stages,
 * first boxes and labels, then one walk over the events that draws the steps of all lanes
 * together.
 */
#include "gui/editor/EditorPainter.h"

#include <algorithm>
#include <vector>

#include <QPainter>

#include "editing/ControllerLanes.h"
#include "editing/EditorSession.h"
#include "editing/NoteHitTest.h"
#include "gui/draw/DrawingPrimitives.h"
#include "gui/draw/PenTable.h"
#include "gui/editor/EditorTexts.h"
#include "model/EventList.h"
#include "model/Markers.h"
#include "model/Sequence.h"
#include "project/Project.h"

namespace trelvo::gui {

namespace {

constexpr int kUnmarkedNotePen = pens::kRed;
constexpr int kMarkedNotePen = pens::kAmber;
constexpr int kShade = 1;

// Needed when no signature is in force at the left edge: the first one in the list is then the
// next to come.
const Marker* firstSignature(const Project& project) {
    for (const Marker* m = project.markers.head(); m != nullptr; m = m->next)
        if (m->type == MarkerType::Signature) return m;
    return nullptr;
}

// The x of a note's end, and of a note-on without one (4 pixels).
int noteEndX(const EditorLayout& layout, const NoteSpan& note, int x1) {
    if (!note.hasOff) return x1 + 3;
    // tickToX holds the left side at column 72 and this holds the right, so a note reaching past
    // both edges fills the width of the area.
    return std::min(layout.areaRight(), layout.tickToX(note.off));
}

// Notes that can show: the area's tick range.
bool noteInView(const EditorViewState& view, const NoteSpan& note, Tick rightTick) {
    // A note without its end counts as a single point at its start.
    const Tick end = note.hasOff ? note.off : note.on;
    return end >= view.leftTick && note.on <= rightTick;
}

Tick rightTickOf(const EditorLayout& layout) {
    // The column after the last one is taken because a column holds several ticks, 32 at zoom 2. A
    // note starting late in the last column would otherwise be missed.
    return layout.xToTick(layout.areaRight() + 1);
}

}  // namespace

void paintEditorRuler(QPainter& painter, const Project& project, const EditorLayout& layout,
                      const EditorViewState& view, const Sequence* sequence) {
    const QRect r = layout.rulerRect();
    fillRect(painter, pens::kPaleBlue, r.left(), r.top(), r.right(), r.bottom());
    if (sequence != nullptr && sequence->end > view.leftTick) {
        // A sequence that starts right of the ruler gives x1 > x2 and leaves the ruler without a
        // white part.
        const int x1 = layout.tickToX(sequence->start);
        const int x2 = std::min(r.right(), layout.tickToX(sequence->end));
        if (x1 <= x2) fillRect(painter, pens::kWhite, x1, r.top(), x2, r.bottom());
    }
    const Tick first = view.leftTick;
    const Marker* signature = markerInForce(project, MarkerType::Signature, first);
    const Marker* nextSignature = signature != nullptr ? nextMarkerOfType(*signature) : firstSignature(project);
    // One mark for each sixteenth. The loop ends when x passes the right edge, so it relies on a
    // zoom above zero; with zoom 0, x would stay at 72.
    for (int k = 0;; ++k) {
        const Tick tick = first + k * 64;
        const int x = layout.tickToX(tick);
        if (x > r.right()) break;
        // Several signatures can lie within one sixteenth, so this goes on to the last one at or
        // before the tick.
        while (nextSignature != nullptr && static_cast<std::uint32_t>(tick) >= nextSignature->position) {
            signature = nextSignature;
            nextSignature = nextMarkerOfType(*signature);
        }
        // Bars are counted from the signature's position, where its value is the bar number;
        // without a signature, from tick 0 with bar 1 and four beats. With a signature at 1024, 3
        // beats and value 5, tick 1792 is 12 sixteenths on, a full bar, and shows 6.
        const Tick from = signature != nullptr ? static_cast<Tick>(signature->position) : 0;
        const int perBar = signature != nullptr ? std::max<int>(1, signature->beats) : 4;
        const int firstBar = signature != nullptr ? signature->value : 1;
        const int sixteenths = (tick - from) / 64;
        // The marks end on the ruler's bottom line and differ in length: bars start at 26,
        // quarters at 34, other sixteenths at 38.
        int top = 38;
        if (sixteenths % (4 * perBar) == 0) {
            top = 26;
            // Close to the right edge a bar keeps its mark but gets no number, as there is no room
            // for it.
            if (r.right() - x >= 20) {
                const int bar = firstBar + sixteenths / 4 / perBar;
                drawText(painter, pens::kBlack, x + 2, 32, QString::number(bar), r.right());
            }
        } else if (sixteenths % 4 == 0) {
            top = 34;
        }
        line(painter, pens::kBlack, x, top, x, kEditorRulerBottom);
    }
}

void paintNoteBackground(QPainter& painter, const EditorLayout& layout, const EditorViewState& view) {
    const QRect area = layout.noteAreaRect();
    sunkenBox(painter, pens::kBlueGrey, 0, area.left() - 1, area.top(), area.right() + 1, area.bottom());
    const int rows = layout.visibleWhiteKeys();
    for (int d = 0; d <= rows; ++d) {
        const int y = layout.rowBottom(d);
        // Row 0 lies on the bottom line of the box and the topmost line can meet its upper edge;
        // both are left to the box.
        if (y <= area.top() || y >= area.bottom()) continue;
        line(painter, pens::kSlate, area.left(), y, area.right(), y);
    }
    const int steps = layout.visibleSixteenths();
    for (int k = 0; k < steps; ++k) {
        const Tick tick = view.leftTick + k * 64;
        const int x = layout.tickToX(tick);
        // Quarters are counted from tick 0, not from a signature. Up to zoom 12 the sixteenths are
        // left out, since their lines would stand too close together.
        if ((tick / 64) % 4 == 0) {
            line(painter, pens::kSlate, x, kEditorAreaTop + 1, x, area.bottom() - 1);
        } else if (view.zoom > 12) {
            dashedLine(painter, pens::kSlate, x, kEditorAreaTop + 1, x, area.bottom() - 1);
        }
    }
}

void paintNotes(QPainter& painter, const EditorLayout& layout, const EditorViewState& view,
                const std::vector<NoteSpan>& notes, NotesShown shown) {
    const Tick right = rightTickOf(layout);
    painter.save();
    // The clip spares the box's top and bottom lines. It also cuts the four pixels of a note
    // without an end, which noteEndX does not hold to the right edge.
    painter.setClipRect(layout.noteAreaRect().adjusted(0, 1, 0, -1));
    for (const NoteSpan& note : notes) {
        // This leaves out exactly the notes that paintMarkedNotesComplemented draws.
        if (shown == NotesShown::UnmarkedOnly && note.marked) continue;
        if (!noteInView(view, note, right)) continue;
        int top = 0, bottom = 0;
        if (!layout.keyBar(note.key, top, bottom)) continue;
        const int x1 = layout.tickToX(note.on);
        const int x2 = noteEndX(layout, note, x1);
        // Tested first, so a note without its end is black whether marked or not.
        if (!note.hasOff) {
            fillRect(painter, pens::kBlack, x1, top, x2, bottom);
        } else if (x2 - x1 < 3) {
            // Too narrow for edges and a shade: the bar in its colour, as
            // the narrowest zoom shows dense takes.
            fillRect(painter, note.marked ? kMarkedNotePen : kUnmarkedNotePen, x1, top, x2, bottom);
        } else if (note.marked) {
            sunkenBox(painter, kMarkedNotePen, kShade, x1, top, std::max(x1, x2), bottom);
        } else {
            raisedBox(painter, kUnmarkedNotePen, kShade, x1, top, std::max(x1, x2), bottom);
        }
    }
    painter.restore();
}

void paintMarkedNotesComplemented(QPainter& painter, const EditorLayout& layout, const EditorViewState& view,
                                  const std::vector<NoteSpan>& notes) {
    const Tick right = rightTickOf(layout);
    painter.save();
    painter.setClipRect(layout.noteAreaRect().adjusted(0, 1, 0, -1));
    setComplement(painter, true);
    for (const NoteSpan& note : notes) {
        if (!note.marked || !noteInView(view, note, right)) continue;
        int top = 0, bottom = 0;
        if (!layout.keyBar(note.key, top, bottom)) continue;
        const int x1 = layout.tickToX(note.on);
        // A note that starts in the column after the area has its end held to the last column,
        // left of its start; the max keeps the rectangle from turning around.
        fillRect(painter, kUnmarkedNotePen, x1, top, std::max(x1, noteEndX(layout, note, x1)), bottom);
    }
    setComplement(painter, false);
    painter.restore();
}

void paintVelocityBars(QPainter& painter, const EditorLayout& layout, const EditorViewState& view,
                       const std::vector<NoteSpan>& notes) {
    const Tick right = rightTickOf(layout);
    // Far enough left that the first note passes the distance test.
    int lastX = -100;
    for (const NoteSpan& note : notes) {
        if (note.on < view.leftTick || note.on > right) continue;
        const int x = layout.tickToX(note.on);
        // Bars are two pixels wide and need four from one to the next, so of a chord the first
        // note with a visible row gets the bar. lastX is set after the row test, so that a note
        // outside the rows doesn't suppress its neighbours.
        if (x < lastX + 4) continue;
        const int d = keyToWhiteKey(note.key) - layout.lowestWhiteKey();
        if (d < 0 || d >= layout.visibleWhiteKeys()) continue;
        lastX = x;
        const int bottom = layout.rowBottom(d) - 1;
        // The bar is 31 lines high, one for every 4 steps of velocity. Velocity 100 gives 25 black
        // lines at the bottom and 6 white ones above them.
        const int level = note.velocity / 4;
        if (level > 0) fillRect(painter, pens::kBlack, x, bottom - level + 1, x + 1, bottom);
        if (level < 31) fillRect(painter, pens::kWhite, x, bottom - 30, x + 1, bottom - level);
    }
}

void paintKeyboard(QPainter& painter, const EditorLayout& layout, const QImage& whiteKey,
                   const QImage& blackKey, int pointerKey) {
    const QRect column = layout.keyboardRect();
    fillRect(painter, pens::kSlateBlue, 2, column.top(), 69, column.bottom());
    painter.save();
    painter.setClipRect(column);
    const int rows = layout.visibleWhiteKeys();
    const int lowest = layout.lowestWhiteKey();
    for (int d = 0; d < rows && lowest + d < kWhiteKeys; ++d) {
        const int bottom = layout.rowBottom(d);
        // The distance between two row lines, less the line itself, is the view's row height.
        const int rowHeight = bottom - layout.rowBottom(d + 1) - 1;
        const int top = bottom - rowHeight;
        const int key = whiteKeyToKey(lowest + d);
        drawImagePart(painter, whiteKey, 0, 0, 3, top, 48, rowHeight);
        line(painter, pens::kGrey, 52, top - 1, 68, top - 1);
        // A pointerKey of -1 matches no key, so nothing is highlighted.
        if (key == pointerKey) fillRect(painter, pens::kRed, 30, top, 48, bottom - 1);
        if (key % 12 == 0) drawText(painter, pens::kBlack, 56, bottom - 1, QString::number(key / 12 - 2), 69);
    }
    // Black keys need a pass of their own: each straddles the line between two white keys, and the
    // upper one would cover half of it if both were drawn in one pass.
    for (int d = 0; d < rows && lowest + d < kWhiteKeys; ++d) {
        const int white = whiteKeyToKey(lowest + d);
        // Key 127 is white and the last one; E and H have no black key above them.
        if (white >= 127 || !isBlackKey(white + 1)) continue;
        const int bottom = layout.rowBottom(d);
        const int rowHeight = bottom - layout.rowBottom(d + 1) - 1;
        const int boundary = bottom - rowHeight - 1;
        // Two thirds of a row, centred on the boundary: at row height 15 the key is 10 lines high
        // and starts 5 above the line.
        const int height = std::max(1, rowHeight * 2 / 3);
        const int top = boundary - height / 2;
        drawImagePart(painter, blackKey, 0, 0, 3, top, 26, height);
        if (white + 1 == pointerKey) fillRect(painter, pens::kAmber, 4, top, 27, top + height - 1);
    }
    painter.restore();
}

void paintKeyNameBox(QPainter& painter, const EditorLayout& layout, int pointerKey) {
    const QRect box = layout.keyNameRect();
    sunkenBox(painter, pens::kGrey, 0, box.left(), box.top(), box.right(), box.bottom());
    if (pointerKey >= 0) drawText(painter, pens::kBlack, 8, 36, keyName(pointerKey), box.right() - 1);
}

namespace {

// One lane's part of the walk over the list: where it lies and the step
// it is drawing.
struct LaneSteps {
    LaneKind kind = kNoLane;
    int top = 0;
    int bottom = 0;
    int baseline = 0;
    bool centred = false;
    // The lane's latest event, still undrawn because its step ends where the next one begins. It
    // points to the event itself, so the list must stay unchanged during the walk.
    const Event* previous = nullptr;
    int previousX = 0;
};

// Each event is a step to the next of its lane. Of several events on one
// pixel column only the last one's step shows: a dense lane draws one step
// a column.
void drawStep(QPainter& painter, const LaneSteps& lane, int height, int right, const Event& e, int x, int nextX) {
    // Nothing of the step lies between column 72 and the lane's right border.
    if (x > right - 1 || nextX < 72) return;
    const int x1 = std::max(72, x);
    const int x2 = std::min(right - 1, nextX - 1);
    // Scales 0 to 127 onto the lines inside the box: at height 60, value 64 lies 29 lines above
    // the lowest one.
    const int level = e.data2 * (height - 2) / 127;
    const int valueTop = lane.bottom - 1 - level;
    // A step one column wide is all edge: the edge line covers its fill,
    // which dense lanes at the narrowest zoom then skip.
    const bool allEdge = x >= 72 && x2 == x1;
    if (x2 >= x1 && !allEdge) {
        // In a centred lane the value can lie on either side of the baseline, so the two are put
        // in order before filling.
        const int a = std::min(valueTop, lane.baseline), b = std::max(valueTop, lane.baseline);
        // A step a few pixels wide shows no shade: plain, and quick in dense lanes.
        shadeRect(painter, e.marked ? pens::kSky : pens::kViolet, x2 - x1 < 4 ? 0 : kShade, x1, a, x2, b);
    }
    if (x >= 72) line(painter, e.marked ? pens::kWhite : pens::kBlack, x, lane.top + 1, x, lane.bottom - 1);
    // Narrower steps have no room for a number. A centred lane counts from the middle, so 100
    // shows as 36.
    if (nextX - x >= 21) {
        const int shown = lane.centred ? e.data2 - 64 : e.data2;
        drawText(painter, pens::kBlack, x1 + 3, lane.top + 12, QString::number(shown), x2);
    }
}

}  // namespace

void paintLanes(QPainter& painter, const EditorLayout& layout, const EditorViewState& view,
                const EditorSession& session) {
    const int lanes = layout.visibleLanes();
    const int right = layout.laneBodyRight();
    const LaneList& list = session.lanes();
    const ControllerTable* names = session.controllerTable();
    const Sequence* sequence = session.sequence();
    const int height = view.laneHeight;
    std::vector<LaneSteps> shown;
    for (int j = 0; j < lanes; ++j) {
        LaneSteps lane;
        lane.kind = list.at(view.firstLane + j);
        lane.top = layout.laneTop(j);
        lane.bottom = lane.top + height;
        raisedBox(painter, lane.kind == kNoLane ? pens::kGrey : pens::kSlateBlue, 0, 2, lane.top, 69, lane.bottom);
        sunkenBox(painter, pens::kBlueGrey, 0, 71, lane.top, right, lane.bottom);
        // An empty lane gets its grey label box and an empty body, and stays out of the walk.
        if (lane.kind == kNoLane) continue;
        drawText(painter, pens::kBlack, 4, lane.top + 12, QString::fromStdString(laneLabel(lane.kind, names)), 68);
        lane.centred = laneIsCentred(lane.kind, names);
        // The same scaling as in drawStep, applied to 64, so that an event with the middle value
        // lies exactly on the line.
        lane.baseline = lane.centred ? lane.bottom - 1 - (64 * (height - 2)) / 127 : lane.bottom - 1;
        if (lane.centred) line(painter, pens::kViolet, 72, lane.baseline, right - 1, lane.baseline);
        shown.push_back(lane);
    }
    // Without a sequence the boxes and labels are still painted.
    if (sequence == nullptr || shown.empty()) return;
    // One walk for all lanes; the list is in order, so it ends at the right edge.
    for (EventWalker walk(sequence->source().events); !walk.done(); walk.advance()) {
        const Event& e = walk.event();
        if (!isControllerClass(e)) continue;
        const Tick at = sequence->start + e.position;
        // Events before the left edge all land on column 72, where each replaces the one before.
        // The last of them is the value in force at the edge, and its step starts there.
        const int x = at < view.leftTick ? 72 : layout.tickToX(at);
        if (x > right) break;
        for (LaneSteps& lane : shown) {
            if (!isLaneEvent(e, lane.kind)) continue;
            // A step is drawn when the next event of the lane falls on another column. With events
            // at 72, 72 and 90, the first is dropped and the second fills 72 to 89.
            if (lane.previous != nullptr && x != lane.previousX)
                drawStep(painter, lane, height, right, *lane.previous, lane.previousX, x);
            lane.previous = &e;
            lane.previousX = x;
        }
    }
    // The last event of a lane has no successor to end its step, so its value runs on to the right
    // edge.
    for (const LaneSteps& lane : shown)
        if (lane.previous != nullptr) drawStep(painter, lane, height, right, *lane.previous, lane.previousX, right);
}

void paintInfoStrip(QPainter& painter, const EditorLayout& layout, bool controllerFace,
                    const std::optional<Event>& reference) {
    const QRect r = layout.infoStripRect();
    shadeRect(painter, pens::kDarkGrey, kShade, r.left(), r.top(), r.right(), r.bottom());
    line(painter, pens::kBlack, r.left(), r.top(), r.right(), r.top());
    line(painter, pens::kWhite, r.left(), r.bottom(), r.right(), r.bottom());
    line(painter, pens::kLightGrey, r.left(), r.top() + 1, r.right(), r.top() + 1);
    // Without a reference event the strip stays empty.
    if (!reference) return;
    const int y = layout.height() - 45;
    const Event& e = *reference;
    const Tick p = e.position;
    // Quarters, sixteenths and ticks, each counted from 0 and from the start of the sequence: 1000
    // shows as 3 | 3 | 40.
    const QString position = QStringLiteral("%1 | %2 | %3").arg(p >> 8).arg((p >> 6) & 3).arg(p & 63);
    // The columns where the labels end. Labels are set flush right against them and values start
    // two pixels after, so labels of different length in the catalog keep the values in place.
    const int labelEnds[] = {48, 178, 278, 378};
    const int labels[] = {controllerFace ? text::kControllerPosition : text::kRelativePosition,
                          controllerFace ? text::kController : text::kNote,
                          controllerFace ? text::kValue : text::kVelocity,
                          controllerFace ? text::kControllerChannel : text::kChannel};
    // The order matches the labels. The first data byte is a controller number on one face and a
    // key on the other, and channels are shown from 1.
    const QString values[] = {position,
                              controllerFace ? QString::number(e.data1) : keyName(e.data1),
                              QString::number(e.data2), QString::number(e.channel() + 1)};
    const QFontMetrics metrics(painter.font());
    for (int i = 0; i < 4; ++i) {
        const QString label = text::catalogQString(labels[i]);
        const int width = metrics.horizontalAdvance(label);
        drawText(painter, pens::kWhite, labelEnds[i] - width, y, label, labelEnds[i] + 1);
        // A value ends 40 pixels before the end of the next label, which leaves that label its
        // room; the last one may run to the strip's edge.
        const int limit = i < 3 ? labelEnds[i + 1] - 40 : r.right() - 2;
        drawText(painter, pens::kBlack, labelEnds[i] + 2, y, values[i], std::max(limit, labelEnds[i] + 40));
    }
}

}  // namespace trelvo::gui
