/*
 * Turns presses, moves and releases in the sequence editor into marks, note edits and controller
 * edits. A press picks one kind of drag from the area, the editor mode and the held modifiers;
 * move carries it on, and release, abandon or abort ends it. Events are changed through
 * editEventList, and the session's reference event is then brought into line with the new list.
 * Drags that edit as they go first keep a copy of the list, which abort puts back. Finishing drops
 * that copy and records one command for the whole drag if anything changed.
 */
#include "gui/editor/EditorGestures.h"

#include <algorithm>

#include "editing/ControllerLanes.h"
#include "editing/ControllerOperations.h"
#include "editing/EditorSession.h"
#include "editing/EventListEdit.h"
#include "editing/NoteEditing.h"
#include "editing/NoteHitTest.h"
#include "editing/NoteMarking.h"
#include "editing/VelocityCompressor.h"
#include "gui/editor/EditorTexts.h"
#include "model/EventList.h"
#include "model/EventListExchange.h"
#include "model/EventOrder.h"
#include "model/Markers.h"
#include "model/Sequence.h"
#include "project/Project.h"

namespace trelvo::gui {

namespace {

constexpr int kPreviewVelocity = 100;
constexpr int kNewNoteVelocity = 100;
constexpr Tick kShortestNewNote = 16;

// The status and controller number of a lane's new events.
std::uint8_t laneStatus(LaneKind kind) {
    // MIDI status bytes with the channel bits at 0. Lanes not named here are control changes.
    switch (kind) {
        case kPolyPressureLane: return 0xA0;
        case kProgramLane: return 0xC0;
        case kChannelPressureLane: return 0xD0;
        case kPitchBendLane: return 0xE0;
        default: return 0xB0;
    }
}

}  // namespace

Sequence* EditorGestures::sequence() const {
    return session_.sequence();
}

Tick EditorGestures::snapped(Tick tick) const {
    return snapToGrid(tick, view_.gridExponent, session_.triplet());
}

void EditorGestures::setEditPosition(Tick tick) {
    tick = std::max<Tick>(0, tick);
    // Pointer moves within one grid step snap to the same tick and stop here, so markers and host
    // are only bothered by a real change.
    if (tick == project_.editPosition) return;
    project_.editPosition = tick;
    setCurrentMarkers(project_, tick);
    host_.editPositionMoved();
}

std::optional<EditorGestures::NewNote> EditorGestures::newNote() const {
    // The note of a Create drag exists only in note_ until the release inserts it, so a view has
    // to ask here to show it.
    if (drag_ != Drag::Create) return std::nullopt;
    return note_;
}

std::optional<QRect> EditorGestures::rubberBand() const {
    // There is no band until the pointer has left the press point. Normalizing lets it be pulled
    // in any direction.
    if (drag_ != Drag::RubberBand || current_ == pressPoint_) return std::nullopt;
    return QRect(pressPoint_, current_).normalized();
}

// --- Undoing a drag with Escape -------------------------------------------------------

void EditorGestures::keepBefore() {
    // Each step of a drag calls this, but only the first successful call copies; the copy must
    // stay the state before the whole drag. If copying fails, haveBefore_ stays false and abort
    // leaves the events as the drag made them.
    if (haveBefore_ || sequence() == nullptr) return;
    haveBefore_ = copyWholeEventList(project_, sequence()->events, before_);
}

void EditorGestures::dropBefore() {
    // Frees a copy that still belongs to this object. Once abort has put the copy into the
    // sequence it clears the pointer itself, since freeing it here would destroy the list in use.
    freeEventList(before_);
    before_ = nullptr;
    haveBefore_ = false;
}

// Ends the drag without recording a command. The kept list returns only if a step really changed
// something.
void EditorGestures::abort() {
    if (drag_ == Drag::None) return;
    Sequence* edited = sequence();
    // Worked out before the flags are cleared below.
    const bool putBack = changed_ && haveBefore_ && edited != nullptr;
    drag_ = Drag::None;
    changed_ = created_ = false;
    host_.stopSound();
    if (putBack) {
        // The list the drag made may be playing: it goes the way of every
        // replaced list.
        releaseEventList(project_, putEventList(project_, *edited, before_));
        // The sequence owns this list now.
        before_ = nullptr;
        haveBefore_ = false;
        // The restored list consists of other event objects, so the reference has to be found
        // again.
        session_.reference().reordered(*edited);
        host_.changed(EditorRedraw::Events | EditorRedraw::InfoStrip);
        return;
    }
    // Also the way out for a Create drag, whose note never reached the list.
    dropBefore();
    host_.changed(EditorRedraw::Marks);
}

// --- Press ------------------------------------------------------------------------

void EditorGestures::press(const EditorLayout& layout, QPoint at, EditorModifiers modifiers) {
    // A drag still open at a new press is closed first: its finished edits are recorded, a note
    // still being created is thrown away.
    if (drag_ != Drag::None) abandon();
    Sequence* edited = sequence();
    if (edited == nullptr) return;
    // Moves go by the modifiers held at the press; letting go of a key during the drag does not
    // change what it does.
    modifiers_ = modifiers;
    pressPoint_ = current_ = at;
    changed_ = created_ = false;
    const EditorArea area = layout.hitTest(at.x(), at.y());
    // The ruler acts at once and starts no drag.
    if (area == EditorArea::Ruler) {
        host_.setSongPosition(std::max<Tick>(0, snapped(layout.xToTick(at.x()))));
        return;
    }
    if (view_.editorMode == 1) {
        pressControllers(layout, at, modifiers);
    } else {
        pressPiano(layout, at, modifiers);
    }
}

void EditorGestures::pressPiano(const EditorLayout& layout, QPoint at, EditorModifiers modifiers) {
    Sequence& edited = *sequence();
    const EditorArea area = layout.hitTest(at.x(), at.y());
    const int key = layout.yToKey(at.y());
    if (area == EditorArea::Keyboard) {
        pointerKey_ = currentKey_ = key;
        host_.soundKey(key, kPreviewVelocity, 0);
        // With Shift the pressed key's notes are marked, and moving over the keyboard goes on to
        // mark those of each new key.
        if (modifiers.shift) markNotesByRule(edited, MarkRule::SameKey, static_cast<std::uint8_t>(key));
        drag_ = Drag::Keyboard;
        host_.changed(EditorRedraw::Marks);
        return;
    }
    if (area != EditorArea::Notes) return;
    pointerKey_ = key;
    const Tick tick = layout.xToTick(at.x());
    const Tick snap = snapped(tick);
    setEditPosition(snap);
    // The hit test takes the exact tick, since the snapped one may lie outside the note under the
    // pointer.
    const NoteHit hit = findNoteAt(tick, key, edited);
    if (hit.noteOn != nullptr) {
        pressNote(edited, *hit.noteOn, hit.inLastThird, tick, snap, key, modifiers);
        return;
    }
    if (!modifiers.shift) clearMarks(edited);
    if (modifiers.alt) {
        // Starts with the length chosen in the view. currentTick_ is where later moves measure the
        // change in length from.
        note_ = {snap, snap + newNoteLength(view_.lengthIndex), key};
        currentTick_ = snap;
        currentKey_ = key;
        host_.soundKey(key, kNewNoteVelocity, 0);
        drag_ = Drag::Create;
    } else {
        drag_ = Drag::RubberBand;
    }
    host_.changed(EditorRedraw::Marks);
}

void EditorGestures::pressNote(Sequence& edited, Event& noteOn, bool inLastThird, Tick tick, Tick snap,
                               int key, EditorModifiers modifiers) {
    session_.reference().set(edited, noteOn);
    host_.soundKey(noteOn.data1, noteOn.data2, noteOn.channel());
    // A note that is already marked keeps the group, so all marked notes can be dragged together.
    if (!modifiers.shift && noteOn.marked == 0) clearMarks(edited);
    // Marks are written directly into the list and do not set changed_, so a plain click on a note
    // records no command.
    noteOn.marked = 1;
    propagateNoteMarks(edited);
    session_.reference().changedInPlace(edited);
    currentKey_ = key;
    // Control goes before Alt, and the last third of the note counts only when neither is held.
    if (modifiers.control) {
        drag_ = Drag::Velocity;
    } else if (modifiers.alt) {
        // The copies stay where the originals were and the originals move:
        // even without a move the press records its step.
        keepBefore();
        // The list was kept before duplicating, so abort takes the copies away as well.
        if (editEventList(project_, edited, [&](Sequence& s) { duplicateMarkedEvents(project_, s); })) {
            session_.reference().reordered(edited);
            changed_ = true;
        }
        drag_ = Drag::Move;
        currentTick_ = snap;
    } else if (inLastThird) {
        drag_ = Drag::Resize;
        // Resizing follows the exact tick while moving follows the grid. The starting tick must be
        // of the same kind as those moveNotes compares with it, or the first step would jump.
        currentTick_ = tick;
    } else {
        drag_ = Drag::Move;
        currentTick_ = snap;
    }
    host_.changed(EditorRedraw::Marks | EditorRedraw::InfoStrip);
}

// In the left column a press marks a lane, or asks for a new one with Alt below the last; neither
// starts a drag. In the lanes Shift marks events and anything else draws values, beginning with
// the press itself.
void EditorGestures::pressControllers(const EditorLayout& layout, QPoint at, EditorModifiers modifiers) {
    const EditorArea area = layout.hitTest(at.x(), at.y());
    const int lane = layout.yToLane(at.y());
    if (area == EditorArea::Keyboard) {
        if (lane < session_.lanes().count()) {
            host_.changed(markLaneCommand(session_, lane));
        } else if (modifiers.alt) {
            host_.requestLaneAdd();
        }
        return;
    }
    if (area != EditorArea::Notes || at.y() <= kEditorAreaTop) return;
    if (session_.lanes().at(lane) == kNoLane) return;  // below the last lane
    // The lane stays fixed for the drag, even when the pointer wanders into another.
    lane_ = lane;
    setEditPosition(snapped(layout.xToTick(at.x())));
    if (modifiers.shift) {
        drag_ = Drag::MarkControllers;
        markControllerAt(layout, at);
    } else {
        drag_ = Drag::DrawControllers;
        drawControllerAt(layout, at);
    }
}

void EditorGestures::markControllerAt(const EditorLayout& layout, QPoint at) {
    // The callers have checked that a sequence is open.
    Sequence& edited = *sequence();
    const ControllerHit hit = findControllerAt(layout.xToTick(at.x()), session_.lanes().at(lane_), edited);
    if (hit.event == nullptr) return;
    // Sets marks and never removes them, so passing an event twice does no harm.
    hit.event->marked = 1;
    session_.reference().set(edited, *hit.event);
    host_.changed(EditorRedraw::Marks | EditorRedraw::InfoStrip);
}

// The event of the lane at or before the pointer takes the value at y; with
// Alt only one exactly at the snapped tick, and without one a new event is
// put there.
void EditorGestures::drawControllerAt(const EditorLayout& layout, QPoint at) {
    Sequence& edited = *sequence();
    const LaneKind kind = session_.lanes().at(lane_);
    // The layout counts lanes from the first one shown, hence the subtraction.
    const int value = layout.valueAt(at.y(), lane_ - view_.firstLane,
                                     laneIsSwitch(kind, session_.controllerTable()));
    const Tick tick = layout.xToTick(at.x());
    const Tick snap = snapped(tick);
    // Looked at in the list the player may be reading, changed in a copy.
    auto stepAt = [&](Sequence& s) {
        // Runs once on the current list and again on the copy being edited. A pointer found in the
        // first must not be used for writing in the second, so the event is searched anew.
        Event* event = findControllerAt(tick, kind, s).event;
        // Event positions count from the sequence's start: position 240 in a sequence starting at
        // 960 is tick 1200.
        if (modifiers_.alt && event != nullptr && s.start + event->position != snap) event = nullptr;
        return event;
    };
    const Event* present = stepAt(edited);
    if (present != nullptr) {
        // An equal value ends the step before the list is copied, so a drag that changes nothing
        // records nothing.
        if (present->data2 == value) return;
        keepBefore();
        if (!editEventList(project_, edited, [&](Sequence& s) {
                if (Event* e = stepAt(s)) e->data2 = static_cast<std::uint8_t>(value);
            }))
            return;
        session_.reference().changedInPlace(edited);
        changed_ = true;
    } else if (modifiers_.alt) {
        // For ordinary lanes the kind is itself the controller number; the negative kinds have
        // none and take 0.
        const std::uint8_t data1 = kind >= 0 ? static_cast<std::uint8_t>(kind) : 0;
        Event* inserted = nullptr;
        keepBefore();
        // A list in order stays in place when it is sorted: the pointer holds.
        if (!editEventList(project_, edited, [&](Sequence& s) {
                inserted = insertEvent(project_, s, snap - s.start, laneStatus(kind), data1,
                                       static_cast<std::uint8_t>(value), 0);
            }))
            return;
        if (inserted == nullptr) return;
        session_.reference().set(edited, *inserted);
        // created_ stays set for the rest of the drag, so finish records a creation even when
        // later steps only changed values.
        created_ = changed_ = true;
    } else {
        return;
    }
    host_.changed(EditorRedraw::Events | EditorRedraw::InfoStrip);
}

// --- Move -----------------------------------------------------------------------------

void EditorGestures::hover(const EditorLayout& layout, QPoint at) {
    // During a drag the edit position stays under the control of the drag.
    if (drag_ != Drag::None) return;
    const EditorArea area = layout.hitTest(at.x(), at.y());
    if (area != EditorArea::Notes && area != EditorArea::Keyboard) return;
    if (view_.editorMode == 0) {
        const int key = layout.yToKey(at.y());
        if (key != pointerKey_) {
            pointerKey_ = key;
            host_.changed(EditorRedraw::None);
        }
    }
    if (area == EditorArea::Notes) setEditPosition(snapped(layout.xToTick(at.x())));
}

void EditorGestures::move(const EditorLayout& layout, QPoint at) {
    Sequence* edited = sequence();
    if (drag_ == Drag::None || edited == nullptr) return;
    // Saved before current_ is overwritten, because a Velocity drag needs the distance from the
    // previous point.
    const QPoint last = current_;
    current_ = at;
    switch (drag_) {
        case Drag::Keyboard: {
            const int key = layout.yToKey(at.y());
            // A key sounds once on entry, not again for every pixel moved on it.
            if (key == currentKey_) return;
            currentKey_ = pointerKey_ = key;
            host_.soundKey(key, kPreviewVelocity, 0);
            if (modifiers_.shift) markNotesByRule(*edited, MarkRule::SameKey, static_cast<std::uint8_t>(key));
            host_.changed(EditorRedraw::Marks);
            return;
        }
        case Drag::Velocity: {
            // Screen y grows downward, so going from 120 to 115 raises the velocities by 5. Each
            // step counts from the last one, not from the press.
            const int up = last.y() - at.y();
            if (up == 0) return;
            keepBefore();
            if (!editEventList(project_, *edited, [up](Sequence& s) { compressValues(s, 0, 0, up); })) return;
            session_.reference().changedInPlace(*edited);
            // Read after the edit, so the note sounds with its new velocity.
            if (const auto reference = session_.reference().value(*edited))
                host_.soundKey(reference->data1, reference->data2, reference->channel());
            changed_ = true;
            host_.changed(EditorRedraw::Events | EditorRedraw::InfoStrip);
            return;
        }
        case Drag::Create: {
            const Tick snap = snapped(layout.xToTick(at.x()));
            const int key = layout.yToKey(at.y());
            // The end follows the pointer but stays 16 ticks or more behind the start: for a note
            // from 960 to 1200, dragging from 960 back to 480 would give 720, which becomes 976.
            note_.off = std::max(note_.on + kShortestNewNote, note_.off + (snap - currentTick_));
            currentTick_ = snap;
            if (key != note_.key) {
                note_.key = key;
                pointerKey_ = key;
                host_.soundKey(key, kNewNoteVelocity, 0);
            }
            host_.showLength(lengthClass(note_.off - note_.on));
            host_.changed(EditorRedraw::None);
            return;
        }
        case Drag::RubberBand:
            // Nothing to compute here: rubberBand() derives the rectangle from current_.
            host_.changed(EditorRedraw::None);
            return;
        case Drag::Move:
        case Drag::Resize:
            moveNotes(layout, at);
            return;
        case Drag::MarkControllers:
            markControllerAt(layout, at);
            return;
        case Drag::DrawControllers:
            drawControllerAt(layout, at);
            return;
        case Drag::None:
            return;
    }
}

void EditorGestures::moveNotes(const EditorLayout& layout, QPoint at) {
    Sequence& edited = *sequence();
    const Tick tick = layout.xToTick(at.x());
    const int key = layout.yToKey(at.y());
    pointerKey_ = key;
    // Each step runs on a copy of the list, which comes back sorted: the
    // reference note is looked for again, at its moved values.
    if (drag_ == Drag::Resize) {
        // No new tick means no step, and the list is not copied for nothing.
        if (tick == currentTick_) return;
        keepBefore();
        const Tick delta = tick - currentTick_;
        // When the edit fails currentTick_ stays behind, so the next step includes this distance
        // too.
        if (!editEventList(project_, edited, [delta](Sequence& s) { resizeMarkedNotes(s, delta); })) return;
        currentTick_ = tick;
    } else {
        const Tick snap = snapped(tick);
        // Moving needs a new grid position or a new key.
        if (snap == currentTick_ && key == currentKey_) return;
        keepBefore();
        const int keyDelta = key - currentKey_;
        const Tick tickDelta = snap - currentTick_;
        // Tells the session in advance where the reference will be, since it is searched by its
        // values after sorting. Only marked notes move, so an unmarked reference keeps its old
        // ones. The key is limited to the MIDI range: 125 raised by 5 gives 127.
        if (std::optional<Event> reference = session_.reference().value(edited); reference && reference->marked) {
            reference->position += tickDelta;
            reference->data1 = static_cast<std::uint8_t>(std::clamp(reference->data1 + keyDelta, 0, 127));
            session_.reference().expect(*reference);
        }
        if (!editEventList(project_, edited, [&](Sequence& s) { moveMarkedNotes(s, tickDelta, keyDelta); })) return;
        currentTick_ = snap;
        currentKey_ = key;
        // The reference must be found in the new list before its value is read for sounding.
        session_.reference().reordered(edited);
        if (keyDelta != 0) {
            if (const auto reference = session_.reference().value(edited))
                host_.soundKey(reference->data1, reference->data2, reference->channel());
        }
    }
    session_.reference().reordered(edited);
    changed_ = true;
    host_.changed(EditorRedraw::Events | EditorRedraw::InfoStrip);
}

// --- Release ----------------------------------------------------------------------------

void EditorGestures::release(const EditorLayout& layout, QPoint at) {
    if (drag_ == Drag::None) return;
    // The release may come at a point no move has reported, so the last stretch is carried out
    // first.
    if (at != current_) move(layout, at);
    Sequence* edited = sequence();
    if (drag_ == Drag::RubberBand && edited != nullptr && at != pressPoint_) {
        // Without Shift the press cleared all marks, so toggling marks what the band covers; with
        // Shift it also unmarks covered notes that were marked before.
        toggleMarksInRectangle(*edited, layout.yToKey(pressPoint_.y()), layout.yToKey(at.y()),
                               layout.xToTick(pressPoint_.x()), layout.xToTick(at.x()));
        session_.reference().changedInPlace(*edited);
        host_.changed(EditorRedraw::Marks);
    }
    if (drag_ == Drag::Create && edited != nullptr) {
        // The note-off first: inserting the earlier note-on then leaves the
        // note-off's slot moving, not the note-on's.
        const std::uint8_t key = static_cast<std::uint8_t>(note_.key);
        Event* on = nullptr;
        editEventList(project_, *edited, [&](Sequence& s) {
            Event* off = insertEvent(project_, s, note_.off - s.start, 0x80, key, kNewNoteVelocity, 1);
            // Without its note-off the note-on is not inserted, as the note would never end.
            if (off != nullptr) on = insertEvent(project_, s, note_.on - s.start, 0x90, key, kNewNoteVelocity, 1);
        });
        // Stays null when the edit or either insertion failed; then no command is recorded.
        if (on != nullptr) {
            session_.reference().set(*edited, *on);
            changed_ = true;
        }
    }
    finish();
}

// Ends a drag without a release. A note being created is dropped, while other drags keep the steps
// already made and record them.
void EditorGestures::abandon() {
    if (drag_ == Drag::Create) {
        host_.stopSound();
        drag_ = Drag::None;
        host_.changed(EditorRedraw::None);
        return;
    }
    finish();
}

void EditorGestures::finish() {
    // Remembered before it is cleared, since the kind of drag decides which command is recorded.
    const Drag drag = drag_;
    drag_ = Drag::None;
    // From here on abort can no longer restore the old list.
    dropBefore();
    host_.stopSound();
    Sequence* edited = sequence();
    // Drags that only marked end here with a repaint of the marks.
    if (edited == nullptr || !changed_) {
        host_.changed(EditorRedraw::Marks);
        return;
    }
    changed_ = false;
    switch (drag) {
        case Drag::Move:
        case Drag::Resize:
            // Every step left the list sorted.
            host_.changed(recordEditCommand(project_, session_, text::kMoveNotes, EventChange::Reordered));
            return;
        // Only values changed and the order of events did not, hence InPlace.
        case Drag::Velocity:
            host_.changed(recordEditCommand(project_, session_, text::kEditDynamics, EventChange::InPlace));
            return;
        case Drag::Create:
            host_.changed(recordEditCommand(project_, session_, text::kCreateNote, EventChange::Reordered));
            return;
        case Drag::DrawControllers:
            host_.changed(recordEditCommand(project_, session_,
                                            created_ ? text::kCreateController : text::kMoveController,
                                            created_ ? EventChange::Reordered : EventChange::InPlace));
            return;
        default:
            host_.changed(EditorRedraw::Marks);
            return;
    }
}

}  // namespace trelvo::gui
