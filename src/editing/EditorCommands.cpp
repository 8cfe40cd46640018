/*
 * Runs each editor command on the session's open sequence. Commands that change events pass their
 * operation to editEventList and, if it succeeds, end in finishEdit, which updates the reference
 * note, pushes the undo step and picks the redraw flags. Where an operation will alter the
 * reference itself, the command first tells the session what to expect, because that is worked out
 * from the event as it stood before the edit. Marking ends in finishMarking and undo or redo in
 * restored, and neither pushes a step.
 */
#include "editing/EditorCommands.h"

#include <optional>

#include "catalog/Catalog.h"
#include "editing/ControllerOperations.h"
#include "editing/EditorSession.h"
#include "editing/EventListEdit.h"
#include "editing/GridRounding.h"
#include "editing/NoteRepair.h"
#include "model/EventOrder.h"
#include "model/Sequence.h"
#include "project/Project.h"

namespace trelvo {

namespace {

// Catalog numbers: this one is shown as a message, the rest label undo steps.
constexpr int kFreeGridText = 250;
constexpr int kDeleteMenuLabel = 244;
constexpr int kDeleteKeyLabel = 256;
constexpr int kCompressorLabel = 248;
constexpr int kQuantizeLabel = 249;
constexpr int kQuantizeEndsLabel = 251;
constexpr int kQuantizeNearLabel = 252;
constexpr int kRepairLabel = 253;
constexpr int kReduceLabel = 254;
constexpr int kSmoothLabel = 255;

// A track number outside 0..kMaxTracks - 1 has no row to flag, but the observer is still asked to
// redraw rows that were flagged earlier.
void flagArrangeRow(Project& project, const Sequence& sequence) {
    if (sequence.track >= 0 && sequence.track < kMaxTracks)
        project.row(sequence.track).requestRedraw(RedrawRequest::Content);
    project.observer().redrawFlaggedRows();
}

// The session must be open, since its sequence is dereferenced unchecked; the public commands test
// isOpen first.
void followReference(EditorSession& session, EventChange change) {
    const Sequence& sequence = *session.sequence();
    if (change == EventChange::InPlace) {
        session.reference().changedInPlace(sequence);
    } else {
        session.reference().reordered(sequence);
    }
}

// After an operation changed the events: the reference follows, the step is
// recorded, and the arrange row is redrawn when asked.
EditorRedraw finishEdit(Project& project, EditorSession& session, EventChange change, int label,
                        bool arrangeRow) {
    followReference(session, change);
    Sequence& sequence = *session.sequence();
    // Steps are pushed after the operation has run; the state before the first edit is the opening
    // step recorded by EditorSession::open.
    session.history().pushUndoStep(project, sequence, label);
    if (arrangeRow) flagArrangeRow(project, sequence);
    return EditorRedraw::Events | EditorRedraw::Title | EditorRedraw::InfoStrip;
}

// Marks live inside the events, so no event changes its place in the list and the in-place update
// is enough.
EditorRedraw finishMarking(EditorSession& session) {
    session.reference().changedInPlace(*session.sequence());
    return EditorRedraw::Marks | EditorRedraw::InfoStrip;
}

// A restored step may hold other events in another order, so the reference is followed as after a
// reordering. With done false nothing was restored and nothing is redrawn.
EditorRedraw restored(Project& project, EditorSession& session, bool done) {
    if (!done) return EditorRedraw::None;
    session.reference().reordered(*session.sequence());
    flagArrangeRow(project, *session.sequence());
    return EditorRedraw::Events | EditorRedraw::Title | EditorRedraw::InfoStrip;
}

// Starts leaves the switch and takes the plain label at the end, which also serves a value outside
// the enumerators.
int quantizeLabel(QuantizeMode mode) {
    switch (mode) {
        case QuantizeMode::Ends:
            return kQuantizeEndsLabel;
        case QuantizeMode::StartsNearer:
            return kQuantizeNearLabel;
        case QuantizeMode::Starts:
            break;
    }
    return kQuantizeLabel;
}

}  // namespace

EditorRedraw undoCommand(Project& project, EditorSession& session) {
    if (!session.isOpen()) return EditorRedraw::None;
    return restored(project, session, session.history().undoStep(project, *session.sequence()));
}

EditorRedraw redoCommand(Project& project, EditorSession& session) {
    if (!session.isOpen()) return EditorRedraw::None;
    return restored(project, session, session.history().redoStep(project, *session.sequence()));
}

EditorRedraw markNotesCommand(Project& project, EditorSession& session, MarkRule rule) {
    if (!session.isOpen()) return EditorRedraw::None;
    Sequence& sequence = *session.sequence();
    const std::optional<Event> reference = session.reference().value(sequence);
    // The pointer refers to the local copy held by the optional, so it is good only until this
    // function returns; null says there is no reference.
    if (!markNotesLikeReference(project, sequence, rule, reference ? &*reference : nullptr))
        return EditorRedraw::None;
    return finishMarking(session);
}

EditorRedraw deleteCommand(Project& project, EditorSession& session, DeleteTrigger trigger) {
    if (!session.isOpen()) return EditorRedraw::None;
    Sequence& sequence = *session.sequence();
    // A marked reference goes with the other marked events.
    const std::optional<Event> reference = session.reference().value(sequence);
    // This has to precede the deletion, while the event and its mark can still be read from the
    // list.
    if (reference && reference->marked != 0) session.reference().clear();
    if (!editEventList(project, sequence, [](Sequence& s) { deleteMarkedEvents(s); }))
        return EditorRedraw::None;
    const int label = trigger == DeleteTrigger::Key ? kDeleteKeyLabel : kDeleteMenuLabel;
    return finishEdit(project, session, EventChange::Reordered, label, true);
}

EditorRedraw quantizeCommand(Project& project, EditorSession& session, QuantizeMode mode,
                             int gridExponent) {
    if (!session.isOpen()) return EditorRedraw::None;
    // Leaves before the reference or the events are touched, so the free grid records no step.
    if (gridExponent <= 0) {
        project.requester().showMessage(catalogText(kFreeGridText));
        return EditorRedraw::None;
    }
    Sequence& sequence = *session.sequence();
    // The reference moves with the marked events it is one of.
    if (std::optional<Event> reference = session.reference().value(sequence)) {
        // Ends concerns note-offs, the other two modes note-ons: a marked note-on reference is
        // predicted to move under Starts but to stay under Ends.
        const bool moves =
            reference->marked != 0 &&
            (mode == QuantizeMode::Ends ? reference->isNoteOff() : reference->isNoteOn());
        if (moves) {
            // Uses the same grid, mode and triplet flag as the quantizeNotes call below; if the
            // two differed, the expected position would not match the moved event.
            reference->position =
                quantizedPosition(reference->position, gridExponent, mode, session.triplet());
            session.reference().expect(*reference);
        }
    }
    const bool triplet = session.triplet();
    if (!editEventList(project, sequence, [&](Sequence& s) {
            quantizeNotes(s, gridExponent, mode, triplet);
        }))
        return EditorRedraw::None;
    return finishEdit(project, session, EventChange::Reordered, quantizeLabel(mode), true);
}

EditorRedraw compressorCommand(Project& project, EditorSession& session,
                               const CompressorSettings& settings) {
    if (!session.isOpen()) return EditorRedraw::None;
    if (!editEventList(project, *session.sequence(), [&](Sequence& s) {
            compressValues(s, settings.threshold, settings.compression, settings.gain);
        }))
        return EditorRedraw::None;
    // Compression is treated as a change of values only, so events keep their places, and the
    // arrange row is not flagged.
    return finishEdit(project, session, EventChange::InPlace, kCompressorLabel, false);
}

EditorRedraw repairNotesCommand(Project& project, EditorSession& session) {
    if (!session.isOpen()) return EditorRedraw::None;
    Sequence& sequence = *session.sequence();
    // Repair clears every mark before it mends anything.
    if (std::optional<Event> reference = session.reference().value(sequence)) {
        reference->marked = 0;
        session.reference().expect(*reference);
    }
    if (!editEventList(project, sequence, [&](Sequence& s) { repairNotes(project, s); }))
        return EditorRedraw::None;
    return finishEdit(project, session, EventChange::Reordered, kRepairLabel, true);
}

EditorRedraw nothingMarkedCommand(EditorSession& session) {
    if (!session.isOpen()) return EditorRedraw::None;
    clearMarks(*session.sequence());
    return finishMarking(session);
}

EditorRedraw addLaneCommand(EditorSession& session, int chosenController) {
    // The session test comes first, so addLane never runs without a sequence. A cancelled choice
    // (128) adds no lane and gives None.
    if (!session.isOpen() || !addLane(session.lanes(), chosenController)) return EditorRedraw::None;
    return EditorRedraw::Lanes;
}

EditorRedraw markLaneCommand(EditorSession& session, int laneIndex) {
    if (!session.isOpen()) return EditorRedraw::None;
    // An index outside the list yields kNoLane instead of reading past the lanes in use.
    markControllerLane(*session.sequence(), session.lanes().at(laneIndex));
    return finishMarking(session);
}

EditorRedraw reduceCommand(Project& project, EditorSession& session, int gridExponent) {
    // reduceControllers would ignore a grid below 1 as well, but stopping here also keeps an empty
    // step out of the history.
    if (!session.isOpen() || gridExponent <= 0) return EditorRedraw::None;
    Sequence& sequence = *session.sequence();
    if (std::optional<Event> reference = session.reference().value(sequence)) {
        // Same test as reduceControllers applies: a marked control change (0xB0) takes part, a
        // marked note-on (0x90) does not. Events that survive it are rounded and unmarked, so the
        // expected copy is too.
        if (reference->marked != 0 && isControllerClass(*reference)) {
            reference->position = roundToGrid(reference->position, gridExponent);
            reference->marked = 0;
            session.reference().expect(*reference);
        }
    }
    if (!editEventList(project, sequence,
                       [&](Sequence& s) { reduceControllers(s, gridExponent); }))
        return EditorRedraw::None;
    return finishEdit(project, session, EventChange::Reordered, kReduceLabel, true);
}

EditorRedraw smoothCommand(Project& project, EditorSession& session) {
    if (!session.isOpen()) return EditorRedraw::None;
    if (!editEventList(project, *session.sequence(), [](Sequence& s) { smoothControllers(s); }))
        return EditorRedraw::None;
    // Only data 2 is rewritten, so the order holds. Marked values 10, 40, 100, 20 become 10, 50,
    // 53, 20: the third is (40 + 100 + 20) / 3, taken from the original 40.
    return finishEdit(project, session, EventChange::InPlace, kSmoothLabel, true);
}

// The gesture has already altered the events, so nothing is run here; the caller must pass
// Reordered if it inserted, deleted or sorted any.
EditorRedraw recordEditCommand(Project& project, EditorSession& session, int label,
                               EventChange change) {
    if (!session.isOpen()) return EditorRedraw::None;
    return finishEdit(project, session, change, label, true);
}

}  // namespace trelvo
