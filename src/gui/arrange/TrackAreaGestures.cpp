// Presses in the track area: automation points, marking, the rubber band,
// creating sequences and dragging them (bodies, starts, ends, copies).
#include <algorithm>

#include "gui/arrange/ArrangeGestures.h"
#include "mixer/Automation.h"
#include "model/Markers.h"
#include "model/SequenceCommands.h"
#include "model/SequenceLifecycle.h"
#include "model/SequenceSelection.h"

namespace trelvo::gui {

namespace {

// A first or last beat grabs the edge only where a beat is wide enough to aim
// at.
constexpr int kSmallestEdgeZoom = 20;

// A sequence whose track is negative gets its mark but no redraw, as there is no row to index. An
// unchanged mark returns early and costs no repaint.
void setMarked(Project& project, Sequence& sequence, std::uint16_t marked) {
    if (sequence.marked == marked) return;
    sequence.marked = marked;
    if (sequence.track >= 0) project.row(sequence.track).requestRedraw(RedrawRequest::Marks);
}

}  // namespace

// Tries the readings of a press in a fixed order: the track's automation curve, the sequence under
// the pointer, a new sequence with Alt, and last the rubber band. The first that applies takes the
// press.
void ArrangeGestures::pressTrackArea(const ArrangeLayout& layout, QPoint at, Modifiers modifiers,
                                     bool doubleClick) {
    const Tick tick = std::max<Tick>(0, layout.xToTick(at.x()));
    const int track = layout.yToTrack(at.y());
    project_.editPosition = tick;
    setCurrentMarkers(project_, tick);
    project_.observer().redrawMarkerLanes();
    project_.observer().redrawCursorLines();
    pressTick_ = currentTick_ = tick;
    // The drag starts from a real track even when the press lies below the last one. The local
    // track keeps its unlimited value, so the tests against lastTrack() below still notice such a
    // press.
    pressTrack_ = currentTrack_ = std::min(track, project_.lastTrack());

    // The track number is tested first, since pressAutomation reads the track straight away.
    if (track <= project_.lastTrack() && pressAutomation(layout, at, modifiers, track)) return;

    SequenceHit hit = sequenceAt(project_, track, tick);
    // Control passes over the sequence under the pointer, so a rubber band can start on top of
    // one.
    if (hit.sequence != nullptr && !modifiers.control) {
        // Below this zoom a press on an edge beat moves the sequence instead of resizing it.
        if (project_.view.arrangeZoom < kSmallestEdgeZoom) hit.zone = SequenceZone::Body;
        pressSequence(*hit.sequence, hit.zone, modifiers, doubleClick);
        return;
    }
    if (!modifiers.shift) unmarkAllSequences(project_);
    // While the player runs nothing is created, and the press falls through to the rubber band.
    if (modifiers.alt && track <= project_.lastTrack() && !project_.playerRunning()) {
        Sequence* created = newSequence(project_, track, tick, false);
        if (created != nullptr) {
            created->marked = 1;
            insertIntoTrack(project_, track, created);
            project_.activeSequence = created;
        }
        summarize();
        return;
    }
    drag_ = Drag::RubberBand;
}

// Returns false only when the track shows no curve. With a curve shown the press is used up even
// if no point was grabbed, so it never reaches the sequences beneath.
bool ArrangeGestures::pressAutomation(const ArrangeLayout& layout, QPoint at, Modifiers modifiers,
                                      int track) {
    const std::optional<CurveAddress> shown = shownCurve(project_.track(track));
    if (!shown) return false;
    curve_ = *shown;
    const int value = layout.automationValueAt(track, at.y());
    Automation& automation = project_.automation;
    if (modifiers.alt) {
        // The point goes to the edit position, which pressTrackArea has set from the pointer
        // before calling.
        point_ = automation.addAutomationPoint(curve_.port, curve_.channel, curve_.type,
                                               project_.editPosition, value);
    } else {
        point_ = automation.pointAtBeat(curve_.port, curve_.channel, curve_.type,
                                        project_.editPosition);
        // A grabbed point jumps to the pointer's height at once, before any move.
        if (point_ != nullptr) point_->setValue(value);
    }
    if (point_ != nullptr) {
        drag_ = Drag::Automation;
        pointMoved_ = false;
        requestAutomationRedraw(project_, curve_.port, curve_.channel);
    }
    return true;
}

void ArrangeGestures::moveAutomation(const ArrangeLayout& layout, QPoint at) {
    if (point_ == nullptr || at == pressPoint_) return;
    pointMoved_ = true;
    // The height is read against the row where the drag began, even when the pointer has left it.
    const int track = pressTrack_;
    Tick position = std::max<Tick>(0, layout.xToTick(at.x()));
    // The neighbours limit the move, so points never change order: between neighbours at 100 and
    // 300, a pointer at tick 350 puts the point at 300.
    if (const AutomationPoint* before = point_->previous())
        position = std::max(position, before->position());
    if (const AutomationPoint* after = point_->next()) position = std::min(position, after->position());
    project_.automation.moveAutomationPoint(curve_.port, curve_.channel, curve_.type, point_, position);
    point_->setValue(layout.automationValueAt(track, at.y()));
    requestAutomationRedraw(project_, curve_.port, curve_.channel);
}

void ArrangeGestures::pressSequence(Sequence& sequence, SequenceZone zone, Modifiers modifiers,
                                    bool doubleClick) {
    // Opens the editor only for the sequence that is already active. With Alt a double click goes
    // on to copy instead.
    if (doubleClick && project_.activeSequence == &sequence && !modifiers.alt) {
        host_.openEditor(sequence);
        return;
    }
    // Pressing a sequence that is already marked leaves the other marks alone, so a marked group
    // can be dragged by one of its members. Shift without Alt toggles just this one.
    if (!modifiers.shift || modifiers.alt) {
        if (!sequence.marked) {
            unmarkAllSequences(project_);
            setMarked(project_, sequence, 1);
        }
    } else {
        setMarked(project_, sequence, sequence.marked ? 0 : 1);
    }
    project_.activeSequence = &sequence;
    summarize();
    // During playback a press still marks and activates, but starts no drag.
    if (project_.playerRunning()) return;

    // Shift may just have unmarked the pressed sequence; then the first marked one leads the drag,
    // or none if no mark is left.
    Sequence* reference = sequence.marked ? &sequence : firstMarked();
    if (modifiers.alt) {
        const int track = sequence.track;
        const Tick start = sequence.start;
        const Sequence* first =
            modifiers.shift ? copyMarkedInPlace(project_) : aliasMarkedInPlace(project_);
        if (first == nullptr) return;
        // The copy of the clicked sequence lies where it lay, marked.
        reference = nullptr;
        // The search runs to the end of the list, so the last marked sequence with this start
        // becomes the reference.
        for (Sequence* s = project_.track(track).sequences; s != nullptr; s = s->next) {
            if (s->marked && s->start == start) reference = s;
        }
        if (reference == nullptr) reference = firstMarked();
        // Copies are moved as a whole, even when the press was on an edge beat.
        zone = SequenceZone::Body;
        summarize();
    }
    if (reference == nullptr) return;
    reference_ = reference;
    referenceTrack_ = reference->track;
    // Resizing measures from the limits of source(), the same values moveSequences compares with
    // later; a body drag measures from the sequence's own start.
    referenceStart_ = reference->source().start;
    referenceEnd_ = reference->source().end;
    if (zone == SequenceZone::Body) referenceStart_ = reference->start;
    drag_ = zone == SequenceZone::FirstBeat  ? Drag::SequenceStart
            : zone == SequenceZone::LastBeat ? Drag::SequenceEnd
                                             : Drag::SequenceBody;
}

Sequence* ArrangeGestures::firstMarked() const {
    for (int track = 0; track < project_.trackCount; ++track) {
        for (Sequence* s = project_.track(track).sequences; s != nullptr; s = s->next) {
            if (s->marked) return s;
        }
    }
    return nullptr;
}

// Works out where the reference should be by now, counted from the press, and asks only for what
// is still missing. With a start of 400, a press at 1000 and the pointer at 1100 the target is
// 500; a reference already at 480 gets 20 more.
void ArrangeGestures::moveSequences(int track, Tick tick) {
    if (reference_ == nullptr || project_.playerRunning()) return;
    const Tick tickDelta = tick - pressTick_;
    switch (drag_) {
        case Drag::SequenceBody: {
            // A reference from track 3, pressed at track 4 with the pointer now on 6, belongs on
            // track 5.
            const int trackDelta = (referenceTrack_ + track - pressTrack_) - reference_->track;
            const Tick delta = referenceStart_ + tickDelta - reference_->start;
            if (trackDelta != 0 || delta != 0) moveMarkedSequences(project_, trackDelta, delta);
            break;
        }
        case Drag::SequenceStart: {
            const Tick delta = referenceStart_ + tickDelta - reference_->source().start;
            if (delta != 0) resizeMarkedStarts(project_, delta);
            break;
        }
        case Drag::SequenceEnd: {
            const Tick delta = referenceEnd_ + tickDelta - reference_->source().end;
            if (delta != 0) resizeMarkedEnds(project_, delta);
            break;
        }
        default:
            break;
    }
}

Tick ArrangeGestures::scrollAtEdges(const ArrangeLayout& layout, int x) {
    ArrangeViewState& view = project_.view;
    // Keeps the divisions below from dividing by zero.
    const int zoom = std::max<int>(1, view.arrangeZoom);
    int beats = 0;
    if (x > layout.trackAreaRight()) {
        // Scrolls faster the farther out the pointer is: 30 pixels beyond the edge at zoom 20 give
        // 30 * 4 / 20 = 6 beats, and 2 pixels, which would round to 0, still give 1.
        beats = std::max(1, (x - layout.trackAreaRight()) * 4 / zoom);
        x = layout.trackAreaRight();
    } else if (x < layout.trackAreaLeft()) {
        beats = -std::max(1, (layout.trackAreaLeft() - x) * 4 / zoom);
        x = layout.trackAreaLeft();
    }
    if (beats != 0) {
        const Tick left = std::max<Tick>(0, view.arrangeLeftTick + beats * kTicksPerBeat);
        // Scrolling left at tick 0 changes nothing, so it does not count as scrolled.
        if (left != view.arrangeLeftTick) {
            view.arrangeLeftTick = left;
            scrolled_ = true;
        }
    }
    return layout.xToTick(x);
}

}  // namespace trelvo::gui
