/*
 * Cuts sequences in two at a tick position, either once per track or at equal steps onwards from
 * one sequence. A split looks for the events on either side of the cut, copies the later ones into
 * a new sequence and only then ends the first list before them, so a shortage of memory loses no
 * events. Both parts are fitted to whole beats around their events and need not meet at the cut.
 */
#include <algorithm>
#include <cstdint>

#include "catalog/Catalog.h"
#include "model/EventList.h"
#include "model/EventListAppender.h"
#include "model/SequenceCommands.h"
#include "model/SequenceLifecycle.h"
#include "model/SequenceSplitting.h"
#include "model/Song.h"
#include "platform/memory/Allocation.h"

namespace trelvo {

namespace {

Tick clampToTick(std::int64_t value) {
    return static_cast<Tick>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

bool splitSequence(Song& project, Sequence& sequence, Tick position, SplitMode& mode) {
    if (sequence.isAlias()) {
        project.requester().showMessage(catalogText(177));
        return false;
    }
    // The resulting mode goes back to the caller, so the next split of the same command starts
    // from it.
    mode = checkSplitPoint(project, sequence, position, mode);

    // q: the last event before the position; the first event at or after it.
    std::int64_t lastBefore = sequence.start;
    EventWalker walk(sequence.events);
    for (; !walk.done(); walk.advance()) {
        const std::int64_t at = std::int64_t{sequence.start} + walk.event().position;
        if (at >= position) break;
        lastBefore = at;
    }
    // With start 0, a cut at 1024 and events at 700 and 1100, the first part ends at 768; the
    // second starts at 1024 and holds its event at position 76.
    const Tick firstPartEnd = beatCeil(clampToTick(lastBefore));
    const int track = sequence.track;

    if (walk.done()) {
        // No event follows the cut, so the sequence only gets a new end, at least 256 ticks after
        // its start, and no second part is made.
        sequence.end = std::max(firstPartEnd, clampToTick(std::int64_t{sequence.start} + 256));
        updateAliases(project, sequence, 0);
        if (track >= 0) project.row(track).requestRedraw(RedrawRequest::Content);
        return true;
    }

    const EventSlot firstMoved = walk.slot();
    const std::int64_t firstMovedAt = std::int64_t{sequence.start} + walk.event().position;
    Sequence* second = tryCreate<Sequence>().release();
    if (second == nullptr) {
        project.requester().showMessage(catalogText(174));
        return false;
    }
    second->name = sequence.name;
    second->start = beatFloor(clampToTick(firstMovedAt));
    second->end = sequence.end;
    second->transpose = sequence.transpose.load();
    second->mute = sequence.mute.load();
    second->marked = 1;
    second->track = static_cast<std::int16_t>(track);
    second->events = allocEventBlock();

    // Copy the moved events; marks stay behind. When memory runs out the
    // split is abandoned whole: the first part keeps every event and no
    // second part holds copies of them.
    bool copied = second->events != nullptr;
    if (!copied) project.requester().showMessage(catalogText(173));
    if (copied) {
        EventListAppender appender(project, second->events);
        for (; !walk.done() && copied; walk.advance()) {
            Event moved = walk.event();
            moved.position =
                clampToTick(std::int64_t{moved.position} + sequence.start - second->start);
            moved.marked = 0;
            copied = appender.append(moved);
        }
    }
    if (!copied) {
        freeSequence(second);
        return false;
    }

    // When no event lies between the start and the cut, rounding can put the end on the start
    // itself; 256 ticks keep the first part from having no length.
    sequence.end = firstPartEnd == sequence.start ? clampToTick(std::int64_t{firstPartEnd} + 256)
                                                  : firstPartEnd;
    endListAt(firstMoved);
    if (track >= 0) {
        insertIntoTrack(project, track, second);
    } else {
        // A sequence in no track has no list to put its second part into.
        freeSequence(second);
    }
    // The aliases take on the first part's length and events, so what moved to the second part
    // disappears from them.
    updateAliases(project, sequence, 0);
    if (track >= 0) project.row(track).requestRedraw(RedrawRequest::Content);
    return true;
}

void splitMarkedSequences(Song& project, Tick position) {
    if (refusedWhilePlaying(project)) return;
    SplitMode mode = SplitMode::Ask;
    for (int track = 0; track < project.trackCount; ++track) {
        for (Sequence* s = project.track(track).sequences; s != nullptr; s = s->next) {
            if (s->marked && s->start < position && position < s->end &&
                splitSequence(project, *s, position, mode)) {
                // The new part is marked and in this same list, so one successful cut ends the
                // track. An alias is refused, and the search goes on past it.
                break;
            }
        }
    }
    project.observer().redrawFlaggedRows();
}

void subdivideSequence(Song& project, Sequence* sequence, Tick position) {
    if (refusedWhilePlaying(project)) return;
    if (sequence == nullptr || !(sequence->start < position && position < sequence->end)) return;
    const std::int64_t length = std::int64_t{position} - sequence->start;
    const std::int64_t end = sequence->end;
    std::int64_t at = position;
    SplitMode mode = SplitMode::Ask;
    do {
        // With start 0, end 4096 and position 1024 the cuts fall at 1024, 2048 and 3072. If no
        // event lies from 1024 up to 2048, the next part starts at 2048 or later and the cut at
        // 2048 is passed over. The check on entry makes length positive, so this loop ends.
        while (sequence->start >= at)
            at += length;
        // Only a sequence that holds the cut is cut: splitting elsewhere would
        // shorten a sequence that merely follows in the list.
        if (at < end && sequence->start < at && at < sequence->end) {
            splitSequence(project, *sequence, static_cast<Tick>(at), mode);
        }
        at += length;
        sequence = sequence->next;
    } while (at < end && sequence != nullptr);
    project.observer().redrawFlaggedRows();
}

}  // namespace trelvo
