// Presses outside the track area: headers, column divider, bar ruler and
// marker lanes; and the dispatch of every press, move and release.
#include <algorithm>
#include <cstdlib>

#include "gui/arrange/ArrangeGestures.h"
#include "model/SequenceSelection.h"
#include "model/Tracks.h"

namespace trelvo::gui {

// Clears the last drag first, so that a press which starts none leaves move() and release()
// without effect. The modifiers are kept because the end of an automation drag still asks for
// them.
void ArrangeGestures::press(const ArrangeLayout& layout, QPoint at, Modifiers modifiers,
                            bool doubleClick) {
    drag_ = Drag::None;
    modifiers_ = modifiers;
    pressPoint_ = at;
    const ArrangeHit hit = layout.hitTest(at.x(), at.y());
    switch (hit.area) {
        case ArrangeArea::MarkerLane:
            pressMarkerLane(layout, at, modifiers, hit.lane);
            break;
        case ArrangeArea::BarRuler:
            pressBarRuler(layout, at, modifiers);
            break;
        case ArrangeArea::ColumnDivider:
            drag_ = Drag::ColumnDivider;
            break;
        case ArrangeArea::Header:
            pressHeader(layout, at, modifiers);
            break;
        case ArrangeArea::TrackArea:
            pressTrackArea(layout, at, modifiers, doubleClick);
            break;
        default:
            break;
    }
}

// Goes by the kind of drag the press chose, not by what now lies under the pointer, so a drag
// continues when the pointer leaves the area it began in.
void ArrangeGestures::move(const ArrangeLayout& layout, QPoint at) {
    switch (drag_) {
        case Drag::Automation:
            moveAutomation(layout, at);
            break;
        case Drag::RubberBand:
            // scrollAtEdges may shift the view first, so the tick already belongs to the scrolled
            // view. The track needs an upper limit because yToTrack may answer with a row beyond
            // the last track.
            currentTick_ = std::max<Tick>(0, scrollAtEdges(layout, at.x()));
            currentTrack_ = std::min(layout.yToTrack(at.y()), project_.lastTrack());
            break;
        case Drag::SequenceBody:
        case Drag::SequenceStart:
        case Drag::SequenceEnd: {
            const Tick tick = scrollAtEdges(layout, at.x());
            // A pointer above the rows counts as being on the first visible one, so a sequence
            // dragged up over the rulers stays in that row.
            moveSequences(layout.yToTrack(std::max(at.y(), kRowsTop)), tick);
            break;
        }
        case Drag::TrackMove:
            moveTrack(layout.yToTrack(std::max(at.y(), kRowsTop)));
            break;
        case Drag::ColumnDivider:
            project_.view.nameColumnWidth =
                static_cast<std::uint16_t>(std::clamp(at.x(), kMinNameColumn, kMaxNameColumn));
            break;
        case Drag::LoopStart:
        case Drag::LoopEnd:
        case Drag::LoopMove:
        case Drag::LoopNew:
            moveLoop(std::max<Tick>(0, layout.xToTick(at.x())));
            break;
        case Drag::Marker:
            if (marker_ != nullptr) moveMarker(project_, *marker_, layout.xToTick(at.x()));
            break;
        case Drag::MarkerShift:
            dragMarkerShift(project_, shift_, layout.xToTick(at.x()));
            break;
        case Drag::None:
            break;
    }
}

void ArrangeGestures::release(const ArrangeLayout& layout, QPoint at) {
    // One last step at the release point, so that the drop position counts even if no move event
    // came for it.
    move(layout, at);
    switch (drag_) {
        case Drag::Automation:
            // An automation point that was pressed without Alt and not moved is removed: a plain
            // click on a point deletes it. The modifiers are those of the press, not of the
            // release.
            if (!modifiers_.alt && !pointMoved_ && point_ != nullptr) {
                project_.automation.removeAutomationPoint(curve_.port, curve_.channel, curve_.type,
                                                          point_);
                requestAutomationRedraw(project_, curve_.port, curve_.channel);
            }
            point_ = nullptr;
            break;
        case Drag::RubberBand:
            // The marks change once, at the end; until then the band exists just as the corners
            // that rubberBand() reports.
            toggleMarksInArea(project_, pressTrack_, currentTrack_, pressTick_, currentTick_);
            break;
        case Drag::LoopStart:
        case Drag::LoopEnd:
        case Drag::LoopMove:
        case Drag::LoopNew:
            // moveLoop has written the range at each step of the drag; the host and the observer
            // are told here, once.
            host_.loopChanged();
            project_.observer().updateTransportSwitches();
            project_.observer().redrawPositionDisplays();
            break;
        case Drag::Marker:
        case Drag::MarkerShift:
            // The shift is ended before its marker may be deleted below.
            if (drag_ == Drag::MarkerShift) endMarkerShift(project_);
            // Dropped on the window's top edge: the marker goes.
            if (at.y() < 2 && marker_ != nullptr) deleteMarker(project_, *marker_);
            marker_ = nullptr;
            break;
        default:
            break;
    }
    // Worked out before drag_ is cleared, as summarize() should follow track area drags and no
    // others.
    const bool trackGesture = drag_ == Drag::RubberBand || drag_ == Drag::SequenceBody ||
                              drag_ == Drag::SequenceStart || drag_ == Drag::SequenceEnd;
    drag_ = Drag::None;
    reference_ = nullptr;
    if (trackGesture) summarize();
}

std::optional<ArrangeGestures::Band> ArrangeGestures::rubberBand() const {
    if (drag_ != Drag::RubberBand) return std::nullopt;
    // The corners come in the order press, pointer: after a drag up or to the left the second one
    // is the smaller.
    return Band{pressTrack_, currentTrack_, pressTick_, currentTick_};
}

std::optional<ArrangeGestures::Span> ArrangeGestures::draggedSpan() const {
    if (reference_ == nullptr) return std::nullopt;
    if (drag_ != Drag::SequenceBody && drag_ != Drag::SequenceStart && drag_ != Drag::SequenceEnd)
        return std::nullopt;
    // Read from the sequence itself, so the ruler shows where the model let it go rather than
    // where the pointer is.
    return Span{reference_->start, reference_->end};
}

void ArrangeGestures::summarize() {
    summarizeMarkedSequences(project_);
    project_.observer().redrawInfoSequenceSection();
}

// --- Headers ----------------------------------------------------------------

void ArrangeGestures::pressHeader(const ArrangeLayout& layout, QPoint at, Modifiers modifiers) {
    const int track = layout.yToTrack(at.y());
    const bool stopped = !project_.playerRunning();
    // Below the last track there is no header to act on; Alt adds a track there, but not while the
    // player runs.
    if (track > project_.lastTrack()) {
        if (modifiers.alt && stopped) addTrack(project_);
        return;
    }
    // The same limit as in paintTrackHeader, which draws no mute image in rows of 13 pixels or
    // less; there the whole header is free for the presses below.
    const bool muteImageShown = project_.view.trackHeight > 13;
    if (muteImageShown && at.x() >= kMuteImageLeft && at.x() <= kMuteImageRight) {
        if (modifiers.alt) {
            unmuteAll(project_);
        } else if (modifiers.shift) {
            soloTrack(project_, track);
        } else {
            toggleMute(project_, track);
        }
        return;
    }
    if (modifiers.shift) {
        markTrackSequences(project_, track);
        summarize();
    } else if (modifiers.alt) {
        if (stopped) duplicateTrack(project_, track);
    } else {
        setActiveTrack(project_, track);
        // Choosing the active track works during playback, whereas moving tracks needs the player
        // stopped.
        if (stopped) {
            drag_ = Drag::TrackMove;
            movingTrack_ = track;
        }
    }
}

// Runs at each pointer step and reorders the tracks at once. A drag from track 2 over 3 to 5 makes
// the moves 2 to 3 and 3 to 5, since movingTrack_ takes the new index each time. The player is
// asked again because it may have started during the drag.
void ArrangeGestures::moveTrack(int track) {
    const int to = std::clamp(track, 0, project_.lastTrack());
    if (to == movingTrack_ || project_.playerRunning()) return;
    const int from = movingTrack_;
    // The namespace is needed: inside the class the plain name finds this method.
    trelvo::moveTrack(project_, from, to);
    // The dragged track stays the active one at its new index.
    project_.activeTrack = static_cast<std::int16_t>(to);
    project_.row(from).requestRedraw(RedrawRequest::Header);
    project_.row(to).requestRedraw(RedrawRequest::Header);
    movingTrack_ = to;
}

// --- Bar ruler ----------------------------------------------------------------

void ArrangeGestures::pressBarRuler(const ArrangeLayout& layout, QPoint at, Modifiers modifiers) {
    const Tick tick = std::max<Tick>(0, layout.xToTick(at.x()));
    if (modifiers.alt) {
        // The length in beats is held between 40 and what 16 bits can store: a click at beat 12
        // gives 40. This comes before the player test, so it also works during playback.
        project_.songLength = static_cast<std::uint16_t>(std::clamp(tick / kTicksPerBeat, 40, 65535));
        project_.observer().redrawScrollers();
        return;
    }
    if (project_.playerRunning()) return;
    host_.setSongPosition(tick);
    pressTick_ = tick;
    // The limits at the press are kept, since moving the loop measures from them.
    loopStart_ = project_.loop.start;
    loopEnd_ = project_.loop.end;
    // The loop's first beat takes its start, its last beat its end, and those between move it.
    // With a loop from beat 8 to 16, beat 8 is the start, 15 the end, 9 to 14 move it, and 16
    // begins a new one. In a loop of one beat the start wins.
    if (tick == beatFloor(loopStart_)) {
        drag_ = Drag::LoopStart;
    } else if (tick == beatFloor(loopEnd_ - kTicksPerBeat)) {
        drag_ = Drag::LoopEnd;
    } else if (tick > loopStart_ && tick < loopEnd_) {
        drag_ = Drag::LoopMove;
    } else {
        drag_ = Drag::LoopNew;
    }
}

void ArrangeGestures::moveLoop(Tick tick) {
    LoopRange& loop = project_.loop;
    switch (drag_) {
        case Drag::LoopStart:
            // The start stays at least one beat before the end and does not go below zero.
            loop.start = std::max<Tick>(0, std::min(tick, loop.end.load() - kTicksPerBeat));
            break;
        case Drag::LoopEnd:
            // The beat under the pointer becomes the last one inside the loop, which matches the
            // test in pressBarRuler: at beat 15 the loop ends at 16.
            loop.end = std::max(tick + kTicksPerBeat, loop.start.load() + kTicksPerBeat);
            break;
        case Drag::LoopMove: {
            // The limit is on the distance, not on the start, so the loop keeps its length at the
            // song's beginning. A loop from beat 8 to 16 pressed at 10 and dragged to 1 would go 9
            // back; it goes 8 and lies at 0 to 8.
            const Tick delta = std::max(tick - pressTick_, -loopStart_);
            loop.start = loopStart_ + delta;
            loop.end = loopEnd_ + delta;
            break;
        }
        case Drag::LoopNew:
            // Only a span drawn rightwards makes a loop.
            if (tick > pressTick_) {
                loop.start = pressTick_;
                loop.end = tick;
            }
            break;
        default:
            break;
    }
}

// --- Marker lanes ---------------------------------------------------------------

namespace {

constexpr int kMarkerTextCharacters = 127;  // a text field without its terminating zero

// The marker of the lane whose line lies nearest the click, within 3 pixels.
Marker* markerNear(const Project& project, const ArrangeLayout& layout, MarkerType lane, int x) {
    Marker* best = nullptr;
    // One more than the reach, as the comparison is strict; of two markers equally near, the
    // earlier in the list wins.
    int bestDistance = 4;
    for (Marker* m = project.markers.head(); m != nullptr; m = m->next) {
        if (m->type != lane) continue;
        const int distance = std::abs(layout.tickToX(static_cast<Tick>(m->position)) - x);
        if (distance < bestDistance) {
            best = m;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace

void ArrangeGestures::pressMarkerLane(const ArrangeLayout& layout, QPoint at, Modifiers modifiers,
                                      MarkerType lane) {
    // Remembered before the player test, so lastLane() follows presses during playback too.
    lastLane_ = lane;
    if (project_.playerRunning()) return;
    Marker* marker = markerNear(project_, layout, lane, at.x());
    if (marker != nullptr) {
        if (marker->position == 0) return;  // the song's first markers stay
        marker_ = marker;
        if (modifiers.shift) {
            shift_ = beginMarkerShift(project_, *marker);
            drag_ = shift_.first != nullptr ? Drag::MarkerShift : Drag::None;
        } else {
            drag_ = Drag::Marker;
        }
        return;
    }
    // The click picks the lane but not the place: its x is not passed on.
    if (modifiers.alt) createMarkerAtEditPosition(lane);
}

void ArrangeGestures::createMarkerAtEditPosition(MarkerType lane) {
    Marker* marker = createMarker(project_, lane);
    if (marker == nullptr) return;
    // The answer comes after the press has ended: it finds the new marker
    // again by its lane and position.
    const Tick position = static_cast<Tick>(marker->position);
    Project& project = project_;
    auto created = [&project, lane, position]() -> Marker* {
        // markerInForce may answer with another marker than the one created, hence the comparison
        // of positions. If the marker has gone or moved meanwhile, the answer is dropped.
        Marker* found = markerInForce(project, lane, position);
        return found != nullptr && static_cast<Tick>(found->position) == position ? found : nullptr;
    };
    PopupAsker& ask = host_.popups();
    const QPoint at = host_.popupPoint();
    switch (lane) {
        case MarkerType::Signature:
            // The callbacks hold the project by reference and not the marker's pointer, so the
            // project has to outlive the popup while the marker need not.
            ask.askNumber(at, marker->beats, kMinBeatsPerBar, kMaxBeatsPerBar, [&project, created](int beats) {
                if (Marker* m = created()) setMarkerBeats(project, *m, beats);
            });
            break;
        case MarkerType::Tempo:
            ask.askNumber(at, marker->value, kMinTempo, kMaxTempo, [&project, created](int tempo) {
                if (Marker* m = created()) setMarkerTempo(project, *m, tempo);
            });
            break;
        case MarkerType::Text:
            ask.askText(at, QString::fromUtf8(marker->text.c_str()), kMarkerTextCharacters,
                        [&project, created](const QString& text) {
                            if (Marker* m = created()) setMarkerText(project, *m, text.toUtf8().toStdString());
                        });
            break;
    }
}

}  // namespace trelvo::gui
