#pragma once

#include <cstdint>
#include <string_view>

#include "model/Marker.h"
#include "model/SongUnits.h"

namespace trelvo {

class Song;

inline constexpr int kMinTempo = 40;  // beats per minute, as edited
inline constexpr int kMaxTempo = 240;
inline constexpr int kMinBeatsPerBar = 2;  // as edited
inline constexpr int kMaxBeatsPerBar = 18;
// A dragged marker lands at this tick or later.
inline constexpr Tick kFirstDragPosition = 256;

// --- The list -------------------------------------------------------------
//
// Positions given as Tick count as 0 when negative: nothing lies before the
// song's start. Marker positions themselves are unsigned and compared so.

// A new marker (time 0, empty text) linked after every marker whose position
// is at most its own, but never in front of the head. None, with "Not enough
// memory for marker", when it can't be allocated.
//
// `searchFrom`, a marker of the list, lets a caller adding many markers in
// rising order (a file being read) start the search there instead of at the
// head. It is taken only where it finds the same place: while the head lies
// at 0 nothing can stand out of order behind it, so the list is sorted.
Marker* addMarker(Song& project, MarkerType type, std::uint32_t position, std::uint16_t value,
                  std::uint16_t beats, Marker* searchFrom = nullptr);

// Unlinks and releases a marker. A current or position marker that was this
// one is taken again at the edit position or the song position.
void removeMarker(Song& project, Marker& marker);

// Releases every marker; no marker is current or in force at the song position.
void freeMarkers(Song& project);

// A new song's markers at 0, in this order: signature 4/4 at bar 1, tempo 120,
// text "Beginning". They become the current markers.
void addDefaultMarkers(Song& project);

// The last marker of the type whose position is at most `position`, scanning
// from `from` (or the head) until a marker lies beyond it; later markers of
// equal position win. None when the scan meets none of the type.
Marker* markerInForce(const Song& project, MarkerType type, Tick position, Marker* from = nullptr);

// The first marker of any type at exactly this position.
Marker* markerAtPosition(const Song& project, Tick position);

Marker* nextMarkerOfType(const Marker& marker);
Marker* previousMarkerOfType(const Marker& marker);

// b directly follows a; afterwards b stands where a stood and a follows it.
void swapMarkers(Song& project, Marker& a, Marker& b);

// Puts the list back in ascending order, keeping equal positions in their
// list order.
void sortMarkers(Song& project);

// The current markers: those in force at the position.
void setCurrentMarkers(Song& project, Tick position);
// The position markers: those in force at the song position.
void setPositionMarkers(Song& project);

// Gives every signature marker, from the first one of the list on, the bar it
// begins at: the bars of the previous signature since its bar, an incomplete
// one counting as whole. The first keeps its own. A bar of 0 beats counts as
// one beat; bar numbers stop at 65535.
void computeBarNumbers(Song& project);

// --- Text-marker locating --------------------------------------------------

// The position of the text marker after the one in force at the position;
// the position itself when there is none after it. With no text marker in
// force, the first text marker beyond the position, else the position.
Tick nextTextMarkerPosition(const Song& project, Tick position);

// The text marker in force, or the one before it when the position is
// exactly on it (and that is not 0). 0 when there is no text marker at or
// before the position, or none before the one it is on.
Tick previousTextMarkerPosition(const Song& project, Tick position);

// --- Editing ---------------------------------------------------------------
//
// What the marker-lane gestures and the info panel do. Every edit is refused
// (false or none, without a message) while the player runs, since the player
// reads the markers unlocked. After an edit, the bar numbers or marker times
// that depend on it are recomputed, the current markers are taken again at the
// edit position and the position markers at the song position, and the marker
// lanes are redrawn (the rulers too, after a tempo or signature change).

// A marker at the edit position. A tempo marker copies the tempo in force
// (120 without one), a signature marker the bar and beats in force (4 beats
// without one), a text marker is named "Unnamed". The value chosen
// afterwards goes in through the setters below.
Marker* createMarker(Song& project, MarkerType type);

// The tempo of a tempo marker, limited to 40..240 beats per minute.
bool setMarkerTempo(Song& project, Marker& marker, int beatsPerMinute);
// The beats per bar of a signature marker, limited to 2..18.
bool setMarkerBeats(Song& project, Marker& marker, int beats);
// The text of a text marker, cut to 127 bytes.
bool setMarkerText(Song& project, Marker& marker, std::string_view text);

// One step of a drag: the marker goes to the position, at least 256, and is
// swapped with its neighbours until the list is in order again (it stays on
// the near side of markers at its new position). A marker at 0 can't be moved.
bool moveMarker(Song& project, Marker& marker, Tick position);

// A drag with Shift moves the first marker at the dragged marker's position
// and every marker after it in the list by the same amount. The moved markers
// are fixed when the drag begins and the list keeps its order (and so may be
// out of position order) until the drag ends, when it is sorted once: the
// result depends only on where the drag ends.
struct MarkerShift {
    Marker* dragged = nullptr;
    Marker* first = nullptr;  // none: the drag was refused
};
MarkerShift beginMarkerShift(Song& project, Marker& dragged);
// Moves the markers so that the dragged one lies at the position (at least 256).
bool dragMarkerShift(Song& project, const MarkerShift& shift, Tick position);
// Sorts the list and recomputes bar numbers and marker times.
bool endMarkerShift(Song& project);
// A whole Shift drag from the marker's position to the position.
bool shiftMarkers(Song& project, Marker& dragged, Tick position);

// Removes a dragged marker (one at 0 can't be dragged, so it stays).
bool deleteMarker(Song& project, Marker& marker);

}  // namespace trelvo
