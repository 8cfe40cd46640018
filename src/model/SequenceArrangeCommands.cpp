/*
 * Edits whole sequences in the track lists, picked by their mark except in aliasToRealSequence.
 * Everything here but the loop command gives up while the player runs, because it changes records
 * or links the player may be walking. Loops that relink a list read the next pointer before
 * touching the current sequence. A sequence is unlinked while its track number is still valid, and
 * only then freed or inserted elsewhere. The menu commands end by having the observer redraw the
 * flagged rows, while the drag functions only flag them.
 */
#include <algorithm>
#include <cstdint>

#include "catalog/Catalog.h"
#include "model/EventOrder.h"
#include "model/SequenceCommands.h"
#include "model/SequenceLifecycle.h"
#include "model/SequenceSelection.h"
#include "model/Song.h"

namespace trelvo {

void deleteMarkedSequences(Song& project) {
    if (refusedWhilePlaying(project)) return;
    bool refused = false;
    for (int track = 0; track < project.trackCount; ++track) {
        Sequence* s = project.track(track).sequences;
        while (s != nullptr) {
            Sequence* next = s->next;
            if (s->marked) {
                // Aliases point at the original's event list, which freeing would release, so an
                // original with aliases stays. Aliases in the clipboard count too. Freeing a
                // marked alias lowers the count, so its original can still go if the walk meets it
                // later.
                if (s->aliasCount != 0) {
                    refused = true;
                } else {
                    project.row(track).requestRedraw(RedrawRequest::Content);
                    unlinkSequence(project, *s);
                    freeSequence(s);
                }
            }
            s = next;
        }
    }
    if (refused) project.requester().showMessage(catalogText(175));
    clearSelectionSummary(project);
    project.observer().redrawFlaggedRows();
    project.observer().redrawInfoSequenceSection();
}

void aliasToReal(Song& project) {
    if (refusedWhilePlaying(project)) return;
    for (int track = 0; track < project.trackCount; ++track) {
        Sequence* s = project.track(track).sequences;
        while (s != nullptr) {
            Sequence* next = s->next;
            if (s->marked && s->isAlias()) {
                project.row(track).requestRedraw(RedrawRequest::Content);
                // When memory is short makeRealCopy has already shown its message, and the alias
                // stays in the list unchanged.
                if (Sequence* real = makeRealCopy(project, *s)) {
                    unlinkSequence(project, *s);
                    freeSequence(s);
                    insertIntoTrack(project, track, real);
                }
            }
            s = next;
        }
    }
    project.observer().redrawFlaggedRows();
}

Sequence* aliasToRealSequence(Song& project, Sequence& alias) {
    // The playing check comes last because it shows a message: an original, or an alias in no
    // track, is turned down silently.
    if (!alias.isAlias() || alias.track < 0 || refusedWhilePlaying(project)) return nullptr;
    // Read now, because unlinkSequence sets the alias's track to -1.
    const int track = alias.track;
    Sequence* real = makeRealCopy(project, alias);
    if (real == nullptr) return nullptr;
    // makeRealCopy marks its copy, but a replacement in place should keep the mark the alias had.
    real->marked = alias.marked;
    // Must come before the unlink, which clears the active sequence if it still points at the
    // alias.
    if (project.activeSequence == &alias) project.activeSequence = real;
    unlinkSequence(project, alias);
    freeSequence(&alias);
    insertIntoTrack(project, track, real);
    project.row(track).requestRedraw(RedrawRequest::Content);
    project.observer().redrawFlaggedRows();
    return real;
}

void setLoopAroundMarked(Song& project) {
    const MarkedSpan span = markedSpan(project);
    if (!span.anyMarked) return;
    project.loop.start = span.start;
    project.loop.end = span.end;
    project.loop.enabled = 1;
    project.observer().redrawBarRuler();
    project.observer().updateTransportSwitches();
}

void moveMarkedSequences(Song& project, int trackDelta, Tick tickDelta) {
    if (project.playerRunning()) return;
    const int last = project.lastTrack();
    // The first pass trims one common dx and dt until every marked sequence fits, so the group
    // keeps its shape. With starts 100 and 500 and a tick delta of -300, dx becomes -100 and they
    // land at 0 and 400.
    std::int64_t dx = tickDelta;
    int dt = trackDelta;
    for (int track = 0; track <= last; ++track) {
        for (const Sequence* s = project.track(track).sequences; s != nullptr; s = s->next) {
            if (!s->marked) continue;
            if (s->start + dx < 0) dx = -std::int64_t{s->start};
            // Nor may an end run past the largest position.
            if (s->end + dx > INT32_MAX) dx = std::int64_t{INT32_MAX} - s->end;
            if (track + dt < 0) dt = -track;
            if (track + dt > last) dt = last - track;
        }
    }

    // From the far end of the move, so no sequence is met twice.
    const bool down = dt > 0;
    for (int step = 0; step <= last; ++step) {
        // With dt = 1 and last = 3 the order is 3, 2, 1, 0: a sequence from track 2 enters track 3
        // after that track has been walked.
        const int track = down ? last - step : step;
        bool moved = false;
        Sequence* s = project.track(track).sequences;
        while (s != nullptr) {
            Sequence* next = s->next;
            if (s->marked) {
                // The new start has to be set before the insertion below, which finds the place in
                // the list by it.
                s->start = static_cast<Tick>(s->start + dx);
                s->end = static_cast<Tick>(s->end + dx);
                if (dt != 0) {
                    // Unlinking forgets the active sequence; moving it keeps it.
                    const bool active = project.activeSequence == s;
                    unlinkSequence(project, *s);
                    insertIntoTrack(project, track + dt, s);
                    if (active) project.activeSequence = s;
                }
                moved = true;
            }
            s = next;
        }
        if (moved) {
            // With dt = 0 the starts changed in place, so the order may be broken. Sequences that
            // changed track were already inserted in order.
            resortTrack(project, track);
            project.row(track).requestRedraw(RedrawRequest::Content);
            project.row(track + dt).requestRedraw(RedrawRequest::Content);
        }
    }
}

void resizeMarkedStarts(Song& project, Tick delta) {
    if (project.playerRunning()) return;
    for (int track = 0; track < project.trackCount; ++track) {
        for (Sequence* s = project.track(track).sequences; s != nullptr; s = s->next) {
            if (!s->marked) continue;
            // A marked alias stands for its original, so dragging it resizes the original and,
            // through updateAliases, the other aliases.
            Sequence& o = s->source();
            const std::int64_t start = std::int64_t{o.start} + delta;
            // An original that would start before 0 or be left without length is skipped on its
            // own; the others still change.
            if (start < 0 || start >= o.end) continue;
            o.start = static_cast<Tick>(start);
            // Event positions count from the sequence's start, so they shift the opposite way to
            // keep sounding at the same time. If the start goes from 1024 to 1280, an event at 512
            // becomes 256 and stays at 1536 in the song.
            shiftEvents(o, -delta);
            if (o.track >= 0) project.row(o.track).requestRedraw(RedrawRequest::Content);
            // Aliases move their start by delta and take the new length, so their ends stay put.
            if (o.aliasCount != 0) updateAliases(project, o, delta);
        }
    }
    // Starts moved: the lists of every row waiting for a redraw may be out of order.
    for (int track = 0; track < project.trackCount; ++track) {
        // Done after the walk, since sorting relinks the lists and an original's aliases can lie
        // in other tracks.
        if (project.row(track).redraw != RedrawRequest::None) resortTrack(project, track);
    }
}

void resizeMarkedEnds(Song& project, Tick delta) {
    if (project.playerRunning()) return;
    for (int track = 0; track < project.trackCount; ++track) {
        for (Sequence* s = project.track(track).sequences; s != nullptr; s = s->next) {
            if (!s->marked) continue;
            Sequence& o = s->source();
            const std::int64_t end = std::int64_t{o.end} + delta;
            if (!(o.start < end) || end > INT32_MAX) continue;
            o.end = static_cast<Tick>(end);
            if (o.track >= 0) project.row(o.track).requestRedraw(RedrawRequest::Content);
            // Delta 0 leaves the aliases' starts alone and changes only their length, so no list
            // needs sorting.
            if (o.aliasCount != 0) updateAliases(project, o, 0);
        }
    }
}

namespace {

Sequence* duplicateMarkedInPlace(Song& project, bool asAliases) {
    if (project.playerRunning()) return nullptr;
    Sequence* first = nullptr;
    for (int track = 0; track < project.trackCount; ++track) {
        Sequence* s = project.track(track).sequences;
        while (s != nullptr) {
            Sequence* next = s->next;
            if (s->marked) {
                // The mark passes to the copy, which is created marked, so a following drag moves
                // the copies and leaves these behind.
                s->marked = 0;
                Sequence* copy = asAliases ? makeAlias(project, *s) : makeRealCopy(project, *s);
                if (copy != nullptr) {
                    // The copy goes in front of sequences with its start, so
                    // the walk, already past them, never meets it.
                    insertIntoTrack(project, track, copy);
                    if (first == nullptr) first = copy;
                }
                project.row(track).requestRedraw(RedrawRequest::Content);
            }
            s = next;
        }
    }
    // The first copy in track order becomes active; if none was made, the active sequence stays as
    // it was.
    if (first != nullptr) project.activeSequence = first;
    return first;
}

}  // namespace

// These copies share the original's events and raise its alias count, so deleteMarkedSequences
// refuses that original while they exist.
Sequence* aliasMarkedInPlace(Song& project) {
    return duplicateMarkedInPlace(project, true);
}
// These copies get their own event lists, so later edits to either side don't reach the other.
Sequence* copyMarkedInPlace(Song& project) {
    return duplicateMarkedInPlace(project, false);
}

}  // namespace trelvo
