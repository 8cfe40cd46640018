/*
 * Edits the song's table of track slots: those below trackCount are in use, and those past it are
 * left at their defaults for addTrack to build on. Duplicating, deleting and moving copy whole
 * Track values between slots, so sequence lists change slot without their sequences being copied,
 * and each sequence's own track index is then rewritten to match. Edits that change the table
 * return early while the player runs; mute, solo and selection don't check for it. The observer is
 * told what to redraw, silence or send.
 */
#include "model/Tracks.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "catalog/Catalog.h"
#include "catalog/MessageFormat.h"
#include "model/SequenceCommands.h"
#include "model/SequenceLifecycle.h"
#include "model/Song.h"

namespace trelvo {

namespace {

constexpr int kHighestFixedChannel = 15;

bool inUse(const Song& project, int track) {
    return track >= 0 && track < project.trackCount;
}

void setSequencesTrack(Track& track, int index) {
    for (Sequence* s = track.sequences; s != nullptr; s = s->next)
        s->track = static_cast<std::int16_t>(index);
}

// Scrolls the arrange view so that the track is visible; true when it moved.
bool bringIntoView(Song& project, int track) {
    // One row beyond either edge scrolls by one; farther away puts the track about mid-window.
    // With 10 rows from track 5, track 15 gives first row 6, track 40 gives 35 and track 2 gives
    // 0.
    ArrangeViewState& view = project.view;
    const int first = view.firstVisibleTrack;
    int newFirst = first;
    if (first == track + 1) {
        newFirst = first - 1;
    } else if (track == first + view.visibleRows) {
        newFirst = first + 1;
    } else if (track < first || track >= first + view.visibleRows) {
        newFirst = std::max(0, track - view.visibleRows / 2);
    }
    view.firstVisibleTrack = newFirst;
    return newFirst != first;
}

// Shows the message itself, so callers test it last, after the conditions that return silently.
// With 127 tracks one more fits; at 128 it refuses.
bool atTrackLimit(Song& project) {
    if (project.trackCount < kMaxTracks) return false;
    project.requester().showMessage(catalogText(14));
    return true;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

// The decimal text of the number written in digits, plus one. Works on the
// text so that a run of any length counts on instead of overflowing.
std::string incrementedNumber(std::string_view digits) {
    // Leading zeros are dropped: "007" gives "8", and "000" starts from "0" and gives "1".
    const std::size_t firstSignificant = digits.find_first_not_of('0');
    std::string number(firstSignificant == std::string_view::npos
                           ? std::string_view("0")
                           : digits.substr(firstSignificant));
    for (std::size_t i = number.size(); i-- > 0;) {
        if (number[i] != '9') {
            ++number[i];
            return number;
        }
        number[i] = '0';
    }
    // Reached only when each digit was a 9 and has become 0: "99" is "00" here and returns "100".
    number.insert(number.begin(), '1');
    return number;
}

// Aliases that lie in the same track as their original don't keep it alive.
// Lowers every original's count by the track's aliases of it; when an
// original of the track is still referred to from elsewhere, puts the counts
// back and returns false.
bool releaseTrackAliases(Song& project, int index) {
    Sequence* head = project.track(index).sequences;
    for (Sequence* s = head; s != nullptr; s = s->next)
        if (s->isAlias()) --s->original->aliasCount;
    // The lowering must be complete before this check, as an alias may stand after its original in
    // the list. An original with 3 aliases, 2 of them here, is left at 1, so the track is refused
    // and the count returns to 3. On success the counts stay lowered, and the caller must go on to
    // free the track.
    bool referredElsewhere = false;
    for (const Sequence* s = head; s != nullptr && !referredElsewhere; s = s->next)
        referredElsewhere = !s->isAlias() && s->aliasCount > 0;
    if (!referredElsewhere) return true;
    for (Sequence* s = head; s != nullptr; s = s->next)
        if (s->isAlias()) ++s->original->aliasCount;
    return false;
}

bool holds(const Track& track, const Sequence* sequence) {
    for (const Sequence* s = track.sequences; s != nullptr; s = s->next)
        if (s == sequence) return true;
    return false;
}

void resetTrackWithName(Song& project, int index, std::string_view nameFormat) {
    Track& track = project.track(index);
    track.name.assign(formatMessage(nameFormat, {index + 1}));
    track.port = 0;
    track.channel = 0;
    track.bankMsb = -1;
    track.bankLsb = -1;
    track.program = -1;
    track.shift = 0;
    track.mute = 0;
    // The list is dropped, not freed: whoever resets a slot must have freed its sequences or
    // handed them to another slot, as deleteTrack does.
    track.sequences = nullptr;
    track.playSequence = nullptr;
    track.playCursor = {};
    track.playList = nullptr;
    track.playRanOutIn = nullptr;
    track.automationLane = 0;
}

}  // namespace

void resetTrack(Song& project, int index) { resetTrackWithName(project, index, catalogText(12)); }

void resetAllTracks(Song& project) {
    const std::string_view nameFormat = catalogText(12);
    for (int track = 0; track < kMaxTracks; ++track)
        resetTrackWithName(project, track, nameFormat);
}

void addTrack(Song& project) {
    // The menu entry is disabled while playing; the player reads the count.
    if (project.playerRunning() || atTrackLimit(project)) return;
    ModelObserver& observer = project.observer();
    const int previousActive = project.activeTrack;
    ++project.trackCount;
    const int index = project.lastTrack();
    project.activeTrack = static_cast<std::int16_t>(index);
    observer.redrawTrackHeader(previousActive);

    const Track& previous = project.track(index - 1);
    Track& track = project.track(index);
    // Channel 9 is followed by 10; 15, and 16 for no fixed channel, both give 0. Only channel,
    // port and name are set here; the rest are the unused slot's defaults.
    const int channel = previous.channel + 1;
    track.channel = static_cast<std::uint8_t>(channel > kHighestFixedChannel ? 0 : channel);
    track.port = previous.port.load();
    track.name = previous.name;
    nextTrackName(track.name, index);

    if (bringIntoView(project, index)) {
        observer.redrawArrange();
    } else {
        observer.redrawTrackHeader(index);
    }
    observer.redrawInfoTrackSection();
    observer.redrawScrollers();
    observer.updateTransportSwitches();
}

void nextTrackName(Name& name, int track) {
    const std::string_view text = name.view();
    std::size_t digitsStart = text.size();
    while (digitsStart > 0 && isDigit(text[digitsStart - 1]))
        --digitsStart;
    if (digitsStart == text.size()) {
        name.assign(formatMessage(catalogText(12), {track + 1}));
        return;
    }

    const std::string number = incrementedNumber(text.substr(digitsStart));
    std::size_t cut = digitsStart;
    // A long name gives up the character before its number when the number
    // may have gained a digit, so that the number itself still fits.
    if (text.size() + 1 > 126 && number.back() == '0' && cut > 0) {
        --cut;
        while (cut > 0 && isContinuationByte(text[cut]))
            --cut;
    }
    // Built in a separate string because text still views the characters of name that assign
    // replaces.
    std::string result(text.substr(0, cut));
    result += number;
    name.assign(result);
}

void duplicateTrack(Song& project, int index) {
    // The menu entry is disabled while playing; the player walks the table.
    if (project.playerRunning()) return;
    if (!inUse(project, index) || atTrackLimit(project)) return;
    // The count grows first so that moveTrack accepts the new slot. Duplicating track 1 of 4 fills
    // slot 4, then moves it to 2 while the old 2 and 3 become 3 and 4.
    ++project.trackCount;
    const int last = project.lastTrack();
    Track& copy = project.track(last);
    copy = project.track(index);
    // The copy starts without sequences; keeping the pointer would put one list in two tracks, and
    // deleting either would free it for both.
    copy.sequences = nullptr;
    copy.playSequence = nullptr;
    copy.playCursor = {};
    copy.playList = nullptr;
    copy.playRanOutIn = nullptr;

    project.activeTrack = static_cast<std::int16_t>(index + 1);
    moveTrack(project, last, index + 1);
    ModelObserver& observer = project.observer();
    observer.redrawTrackHeader(index);
    observer.redrawInfoTrackSection();
    observer.redrawScrollers();
    observer.updateTransportSwitches();
}

void deleteTrack(Song& project, int index) {
    if (!inUse(project, index)) return;
    // The player may be walking the track's sequences and reads the table
    // as it shifts.
    if (refusedWhilePlaying(project)) return;
    if (!releaseTrackAliases(project, index)) {
        project.requester().showMessage(catalogText(15));
        return;
    }
    // Checked before the freeing, since holds walks the list and activeSequence must not be left
    // pointing at freed memory.
    if (holds(project.track(index), project.activeSequence)) project.activeSequence = nullptr;
    freeTrackSequences(project, index);

    const int last = project.lastTrack();
    for (int i = index; i < last; ++i) {
        project.track(i) = project.track(i + 1);
        setSequencesTrack(project.track(i), i);
    }
    // The player prepares these again when it starts; until then they would
    // point at freed or shifted sequences.
    for (int i = index; i <= last; ++i) {
        project.row(i).loopSequence = nullptr;
        project.row(i).loopCursor = {};
        project.row(i).loopList = nullptr;
    }
    resetTrack(project, last);
    // Deleting the only track leaves one empty track with defaults, so the count stays at 1.
    if (project.trackCount > 1) --project.trackCount;

    if (project.activeTrack > project.lastTrack())
        project.activeTrack = static_cast<std::int16_t>(project.lastTrack());
    project.observer().redrawArrange();
    // Called even when the index is unchanged, since another track may now lie there, with its own
    // info and program.
    setActiveTrack(project, project.activeTrack);
}

void moveTrack(Song& project, int from, int to) {
    if (!inUse(project, from) || !inUse(project, to)) return;
    if (project.playerRunning()) return;  // a drag of the header does nothing while playing
    ModelObserver& observer = project.observer();
    // A copy, because the first step overwrites the slot it came from. Moving 1 to 3 shifts 2 to 1
    // and 3 to 2, then puts the copy in 3; equal indices skip the loop. activeTrack is left to the
    // caller.
    const Track kept = project.track(from);
    const int step = from < to ? 1 : -1;
    for (int i = from; i != to; i += step) {
        project.track(i) = project.track(i + step);
        setSequencesTrack(project.track(i), i);
        project.row(i).requestRedraw(RedrawRequest::Content);
        observer.redrawTrackHeader(i);
    }
    project.track(to) = kept;
    setSequencesTrack(project.track(to), to);
    project.row(to).requestRedraw(RedrawRequest::Content);
    observer.redrawTrackHeader(to);
}

void setActiveTrack(Song& project, int index) {
    if (!inUse(project, index)) return;
    ModelObserver& observer = project.observer();
    const int previous = project.activeTrack;
    const bool scrolled = bringIntoView(project, index);
    project.activeTrack = static_cast<std::int16_t>(index);
    if (scrolled) {
        observer.redrawArrange();
    } else {
        if (previous != index && inUse(project, previous)) observer.redrawTrackHeader(previous);
        observer.redrawTrackHeader(index);
    }
    observer.redrawInfoTrackSection();
    if (project.track(index).program >= 0) observer.sendTrackProgram(index);
    observer.updateTransportSwitches();
}

void toggleMute(Song& project, int index) {
    if (!inUse(project, index)) return;
    Track& track = project.track(index);
    const bool muted = track.mute == 0;
    track.mute = muted ? 1 : 0;
    if (muted) project.observer().silenceTrack(index);
    project.observer().redrawTrackHeader(index);
}

void soloTrack(Song& project, int index) {
    if (!inUse(project, index)) return;
    ModelObserver& observer = project.observer();
    project.track(index).mute = 0;
    for (int i = 0; i < project.trackCount; ++i) {
        if (i == index) continue;
        Track& track = project.track(i);
        // Tracks already muted aren't silenced again. Their earlier state isn't kept either:
        // unmuteAll clears mutes set before the solo too.
        const bool becameMuted = track.mute == 0;
        track.mute = 1;
        if (becameMuted) observer.silenceTrack(i);
    }
    for (int i = 0; i < project.trackCount; ++i)
        observer.redrawTrackHeader(i);
}

void unmuteAll(Song& project) {
    for (int i = 0; i < project.trackCount; ++i) {
        Track& track = project.track(i);
        // Tracks already audible are skipped, which spares their headers a redraw.
        if (track.mute == 0) continue;
        track.mute = 0;
        project.observer().redrawTrackHeader(i);
    }
}

}  // namespace trelvo
