/*
 * Looks up and edits the song's tempo, signature and text markers, which share one list. The song
 * also holds pointers to the markers in force at the edit position and at the song position. Edits
 * are refused while the player runs; the others change the list and then pass through afterEdit,
 * which renews the computed values and both pointer sets and asks for redraws. Lower-level
 * functions such as addMarker and sortMarkers leave that to their caller. A shift is split into
 * begin, drag and end, and only the end brings the derived values up to date.
 */
#include "model/Markers.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "catalog/Catalog.h"
#include "model/Song.h"
#include "model/TimeConversion.h"
#include "platform/memory/Allocation.h"

namespace trelvo {

namespace {

constexpr int kNoMemoryForMarker = 40;
constexpr int kBeginningText = 41;
constexpr int kUnnamedText = 60;

constexpr std::uint16_t kDefaultTempo = 120;
constexpr std::uint16_t kDefaultBeatsPerBar = 4;
constexpr std::uint16_t kMaxBarNumber = std::numeric_limits<std::uint16_t>::max();

// A negative tick counts as 0; a plain cast would turn it into a huge unsigned position.
std::uint32_t tickAtLeastZero(Tick position) {
    return position < 0 ? 0u : static_cast<std::uint32_t>(position);
}

// Marker positions are unsigned; one beyond the Tick range (a damaged file)
// reads as its top.
Tick asTick(std::uint32_t position) {
    return static_cast<Tick>(std::min<std::uint32_t>(position, std::numeric_limits<Tick>::max()));
}

// None for a type no marker should have (a damaged file may bring one).
Marker** slotOf(MarkersInForce& set, MarkerType type) {
    switch (type) {
        case MarkerType::Tempo:
            return &set.tempo;
        case MarkerType::Signature:
            return &set.signature;
        case MarkerType::Text:
            return &set.text;
    }
    return nullptr;
}

// One scan for all three types, as three calls of markerInForce would find.
MarkersInForce markersInForceAt(const Song& project, Tick position) {
    const std::uint32_t p = tickAtLeastZero(position);
    MarkersInForce found;
    // Later finds overwrite earlier ones, so the last marker of each type at or before p wins.
    // Stopping at the first marker beyond p relies on the list being in position order.
    for (Marker* m = project.markers.head(); m != nullptr && m->position <= p; m = m->next) {
        if (Marker** slot = slotOf(found, m->type)) *slot = m;
    }
    return found;
}

bool carriesTime(MarkerType type) {
    return type == MarkerType::Tempo;
}
bool carriesBars(MarkerType type) {
    return type == MarkerType::Signature;
}

// What every edit ends with.
void afterEdit(Song& project, bool tempoChanged, bool signatureChanged) {
    // Bar numbers and tempo times come before the redraws, so that the observer is called with the
    // values up to date. The pointer sets are looked up again after every edit, since a marker may
    // have been added, moved or removed.
    if (signatureChanged) computeBarNumbers(project);
    if (tempoChanged) computeTempoTimes(project);
    setCurrentMarkers(project, project.editPosition);
    setPositionMarkers(project);
    project.observer().redrawMarkerLanes();
    if (tempoChanged || signatureChanged) project.observer().redrawBarRuler();
}

void afterEdit(Song& project, MarkerType type) {
    afterEdit(project, carriesTime(type), carriesBars(type));
}

// Since no drag ends below kFirstDragPosition, that constant sets how close to the start a marker
// can be moved.
std::uint32_t dragTarget(Tick position) {
    return std::max(tickAtLeastZero(position), static_cast<std::uint32_t>(kFirstDragPosition));
}

}  // namespace

// --- The list -------------------------------------------------------------

Marker* addMarker(Song& project, MarkerType type, std::uint32_t position, std::uint16_t value,
                  std::uint16_t beats, Marker* searchFrom) {
    Marker* marker = tryCreate<Marker>().release();
    if (marker == nullptr) {
        project.requester().showMessage(catalogText(kNoMemoryForMarker));
        return nullptr;
    }
    marker->type = type;
    marker->position = position;
    marker->value = value;
    marker->beats = beats;
    Marker* after = project.markers.head();
    const bool sorted = after != nullptr && after->position == 0;
    // The hint only shortens the search. It is taken when the head lies at tick 0 and the hint is
    // not beyond the new position; otherwise the search starts at the head.
    if (sorted && searchFrom != nullptr && searchFrom->position <= position) after = searchFrom;
    if (after != nullptr) {
        // Passing equal positions puts the new marker behind those already there: with markers at
        // 0, 960, 960 and 1920, one added at 960 becomes the fourth.
        while (after->next != nullptr && after->next->position <= position)
            after = after->next;
    }
    project.markers.linkAfter(after, marker);
    return marker;
}

void removeMarker(Song& project, Marker& marker) {
    // The marker leaves the list first, so the lookups below can't find it again. Both pointer
    // sets are corrected before the delete, or they would keep pointing at released memory.
    project.markers.unlink(&marker);
    Marker** current = slotOf(project.currentMarkers, marker.type);
    if (current != nullptr && *current == &marker)
        *current = markerInForce(project, marker.type, project.editPosition);
    Marker** atSong = slotOf(project.positionMarkers, marker.type);
    if (atSong != nullptr && *atSong == &marker)
        *atSong = markerInForce(project, marker.type, project.songPosition.load());
    delete &marker;
}

void freeMarkers(Song& project) {
    // The pointer sets refer to markers the list owns, so they are emptied along with it.
    project.markers.clear();
    project.currentMarkers = {};
    project.positionMarkers = {};
}

void addDefaultMarkers(Song& project) {
    // All three go to tick 0, and each lands behind the one before, so the list reads signature,
    // tempo, text. One that could not be allocated is left as none in the current set.
    Marker* signature = addMarker(project, MarkerType::Signature, 0, 1, kDefaultBeatsPerBar);
    Marker* tempo = addMarker(project, MarkerType::Tempo, 0, kDefaultTempo, 0);
    Marker* text = addMarker(project, MarkerType::Text, 0, 0, 0);
    if (text != nullptr) text->text.assign(catalogText(kBeginningText));
    project.currentMarkers = {tempo, signature, text};
    computeTempoTimes(project);
}

// Markers before `from` are not looked at, so the result is none when `from` itself lies beyond
// the position, even if an earlier marker is in force there.
Marker* markerInForce(const Song& project, MarkerType type, Tick position, Marker* from) {
    const std::uint32_t p = tickAtLeastZero(position);
    Marker* found = nullptr;
    for (Marker* m = from != nullptr ? from : project.markers.head();
         m != nullptr && m->position <= p; m = m->next) {
        if (m->type == type) found = m;
    }
    return found;
}

// Finds the first marker of whatever type at exactly this tick. beginMarkerShift relies on that to
// take along the markers that share the dragged one's position.
Marker* markerAtPosition(const Song& project, Tick position) {
    if (position < 0) return nullptr;
    const auto p = static_cast<std::uint32_t>(position);
    for (Marker* m = project.markers.head(); m != nullptr; m = m->next)
        if (m->position == p) return m;
    return nullptr;
}

Marker* nextMarkerOfType(const Marker& marker) {
    Marker* m = marker.next;
    while (m != nullptr && m->type != marker.type)
        m = m->next;
    return m;
}

Marker* previousMarkerOfType(const Marker& marker) {
    Marker* m = marker.previous;
    while (m != nullptr && m->type != marker.type)
        m = m->previous;
    return m;
}

void swapMarkers(Song& project, Marker& a, Marker& b) {
    project.markers.swapAdjacent(&a, &b);
}

void sortMarkers(Song& project) {
    project.markers.sortByPosition();
}

void setCurrentMarkers(Song& project, Tick position) {
    project.currentMarkers = markersInForceAt(project, position);
}

void setPositionMarkers(Song& project) {
    project.positionMarkers = markersInForceAt(project, project.songPosition.load());
}

// Numbers the signature markers by counting bars from one to the next. The first keeps its own
// value, as its distance to itself is 0. The list must be in position order, because the distances
// are unsigned.
void computeBarNumbers(Song& project) {
    Marker* first = project.markers.head();
    while (first != nullptr && first->type != MarkerType::Signature)
        first = first->next;
    if (first == nullptr) return;
    std::uint32_t previousPosition = first->position;
    // A signature of 0 beats counts as 1, which keeps the division below from dividing by zero.
    std::uint32_t beatsPerBar = std::max<std::uint32_t>(first->beats, 1);
    std::uint32_t bar = first->value;
    for (Marker* s = first; s != nullptr; s = nextMarkerOfType(*s)) {
        const std::uint32_t beats = (s->position - previousPosition) / kTicksPerBeat;
        // A bar begun before the new signature counts as a whole one. From bar 1 in 4 beats, a
        // signature 10 beats later gets 1 + (10 + 3) / 4 = 4. The cap keeps the number from
        // wrapping in its 16 bits.
        bar = std::min<std::uint32_t>(bar + (beats + beatsPerBar - 1) / beatsPerBar, kMaxBarNumber);
        s->value = static_cast<std::uint16_t>(bar);
        previousPosition = s->position;
        beatsPerBar = std::max<std::uint32_t>(s->beats, 1);
    }
}

// --- Text-marker locating --------------------------------------------------

Tick nextTextMarkerPosition(const Song& project, Tick position) {
    const Marker* inForce = markerInForce(project, MarkerType::Text, position);
    const Marker* next = nullptr;
    // The marker in force is the last text marker at or before the position, so its successor of
    // that type lies beyond it. Before the first text marker there is none in force and the list
    // is searched from the head. With nothing ahead the given position comes back unchanged.
    if (inForce != nullptr) {
        next = nextMarkerOfType(*inForce);
    } else {
        const std::uint32_t p = tickAtLeastZero(position);
        for (const Marker* m = project.markers.head(); m != nullptr && next == nullptr; m = m->next)
            if (m->type == MarkerType::Text && m->position > p) next = m;
    }
    return next != nullptr ? asTick(next->position) : position;
}

Tick previousTextMarkerPosition(const Song& project, Tick position) {
    const Marker* inForce = markerInForce(project, MarkerType::Text, position);
    if (inForce == nullptr) return 0;
    // From inside a section this goes to its start, and from the start to the section before. With
    // text markers at 0, 960 and 1920, position 2000 gives 1920, 1920 gives 960, and 0 stays 0.
    if (inForce->position != tickAtLeastZero(position) || inForce->position == 0)
        return asTick(inForce->position);
    const Marker* before = previousMarkerOfType(*inForce);
    return before != nullptr ? asTick(before->position) : 0;
}

// --- Editing ---------------------------------------------------------------

Marker* createMarker(Song& project, MarkerType type) {
    if (project.playerRunning()) return nullptr;
    const Tick at = std::max<Tick>(project.editPosition, 0);
    std::uint16_t value = 0;
    std::uint16_t beats = 0;
    // A new tempo or signature marker repeats the one in force, or takes the defaults when there
    // is none. The bar number copied here is provisional: afterEdit computes it anew, except for
    // the song's first signature, whose value stands.
    if (type == MarkerType::Tempo) {
        const Marker* tempo = markerInForce(project, MarkerType::Tempo, at);
        value = tempo != nullptr ? tempo->value : kDefaultTempo;
    } else if (type == MarkerType::Signature) {
        const Marker* signature = markerInForce(project, MarkerType::Signature, at);
        value = signature != nullptr ? signature->value : 1;
        beats = signature != nullptr ? signature->beats : kDefaultBeatsPerBar;
    }
    Marker* marker = addMarker(project, type, static_cast<std::uint32_t>(at), value, beats);
    if (marker == nullptr) return nullptr;
    if (type == MarkerType::Text) marker->text.assign(catalogText(kUnnamedText));
    afterEdit(project, type);
    return marker;
}

bool setMarkerTempo(Song& project, Marker& marker, int beatsPerMinute) {
    if (project.playerRunning() || marker.type != MarkerType::Tempo) return false;
    // Values out of range are held at the limits, not refused, and this happens before the
    // narrowing to 16 bits.
    marker.value = static_cast<std::uint16_t>(std::clamp(beatsPerMinute, kMinTempo, kMaxTempo));
    afterEdit(project, MarkerType::Tempo);
    return true;
}

bool setMarkerBeats(Song& project, Marker& marker, int beats) {
    if (project.playerRunning() || marker.type != MarkerType::Signature) return false;
    marker.beats = static_cast<std::uint16_t>(std::clamp(beats, kMinBeatsPerBar, kMaxBeatsPerBar));
    afterEdit(project, MarkerType::Signature);
    return true;
}

bool setMarkerText(Song& project, Marker& marker, std::string_view text) {
    if (project.playerRunning() || marker.type != MarkerType::Text) return false;
    marker.text.assign(text);
    afterEdit(project, MarkerType::Text);
    return true;
}

bool moveMarker(Song& project, Marker& marker, Tick position) {
    // Markers at tick 0 stay where they are: moving, shifting and deleting all refuse them.
    if (project.playerRunning() || marker.position == 0) return false;
    marker.position = dragTarget(position);
    // The position changed in place, which the list can't notice; when no swap follows, this is
    // the only call that outdates the tempo index.
    project.markers.touch();
    MarkerList& list = project.markers;
    // Only strict inversions are swapped, so the marker stops at the near side of equals: with
    // markers at 480, 960 and 1440, moving the first to 1440 places it between the other two.
    while (marker.next != nullptr && marker.next->position < marker.position)
        list.swapAdjacent(&marker, marker.next);
    while (marker.previous != nullptr && marker.previous->position > marker.position)
        list.swapAdjacent(marker.previous, &marker);
    afterEdit(project, marker.type);
    return true;
}

MarkerShift beginMarkerShift(Song& project, Marker& dragged) {
    if (project.playerRunning() || dragged.position == 0) return {};
    // The shift starts at the first marker on the dragged one's tick, so markers sharing that tick
    // move together. The empty result above has no first marker, which makes dragMarkerShift
    // refuse it.
    return {&dragged, markerAtPosition(project, asTick(dragged.position))};
}

bool dragMarkerShift(Song& project, const MarkerShift& shift, Tick position) {
    if (project.playerRunning() || shift.first == nullptr) return false;
    // The distance is taken from where the dragged marker is now, so repeated calls don't add up.
    // With markers at 960 and 1920, dragging the first to 1440 moves the second to 2400; dragging
    // on to 1200 brings it back to 2160.
    const std::int64_t delta =
        static_cast<std::int64_t>(dragTarget(position)) - shift.dragged->position;
    constexpr auto kTop = static_cast<std::int64_t>(std::numeric_limits<std::uint32_t>::max());
    // The sum is formed in 64 bits and held within the unsigned 32-bit range, so a marker near
    // either limit doesn't wrap to the other end.
    for (Marker* m = shift.first; m != nullptr; m = m->next)
        m->position =
            static_cast<std::uint32_t>(std::clamp<std::int64_t>(m->position + delta, 0, kTop));
    // Only the lanes are redrawn during the drag. Order, bar numbers, tempo times and the pointer
    // sets wait for endMarkerShift, which has to follow.
    project.markers.touch();
    project.observer().redrawMarkerLanes();
    return true;
}

bool endMarkerShift(Song& project) {
    if (project.playerRunning()) return false;
    // Shifting backwards can carry markers past earlier ones, and the bar numbers and lookups in
    // afterEdit need the list in order. Both flags are set because the shift may have moved
    // markers of either type.
    sortMarkers(project);
    afterEdit(project, true, true);
    return true;
}

bool shiftMarkers(Song& project, Marker& dragged, Tick position) {
    const MarkerShift shift = beginMarkerShift(project, dragged);
    if (!dragMarkerShift(project, shift, position)) return false;
    return endMarkerShift(project);
}

bool deleteMarker(Song& project, Marker& marker) {
    if (project.playerRunning() || marker.position == 0) return false;
    // The type is read now because removeMarker deletes the marker, and afterEdit still needs to
    // know what to recompute.
    const MarkerType type = marker.type;
    removeMarker(project, marker);
    afterEdit(project, type);
    return true;
}

}  // namespace trelvo
