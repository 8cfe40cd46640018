/*
 * Finds, marks and edits sequences directly in the tracks' lists, where each sequence's own mark
 * makes up the selection. Changes flag the affected rows for redraw and leave the drawing to the
 * caller. The selection summary is a separate record in the project: changing marks, names,
 * transposes or mutes does not update it, so summarizeMarkedSequences has to run afterwards for it
 * to agree.
 */
#include "model/SequenceSelection.h"

#include <algorithm>
#include <cstdint>

#include "model/Sequence.h"
#include "model/Song.h"

namespace trelvo {

namespace {

// Calls visit(track, sequence) for every sequence, track by track in list
// order. Unused tracks have empty lists, so walking all of them costs nothing
// and leaves no stray sequence out.
template <class Visit>
void forEachSequence(const Song& project, Visit visit) {
    for (int track = 0; track < kMaxTracks; ++track) {
        for (Sequence* s = project.track(track).sequences; s != nullptr; s = s->next) {
            visit(track, *s);
        }
    }
}

void setMark(Song& project, int track, Sequence& sequence, std::uint16_t mark) {
    if (sequence.marked == mark) return;
    sequence.marked = mark;
    project.row(track).requestRedraw(RedrawRequest::Marks);
}

}  // namespace

SequenceHit sequenceAt(const Song& project, int track, Tick position) {
    SequenceHit hit;
    if (track < 0 || track >= kMaxTracks) return hit;
    for (Sequence* s = project.track(track).sequences; s != nullptr; s = s->next) {
        if (s->start <= position && position < s->end) hit.sequence = s;
    }
    if (hit.sequence == nullptr) return hit;
    // In 64 bits: a sequence at either edge of the tick range stays in range.
    const std::int64_t at = position;
    // The last beat is tested first and wins where the two zones overlap. A sequence from 0 to 384
    // has its first-beat zone at 0 to 127 and its last-beat zone at 128 to 383; one of a single
    // beat or less is all last beat.
    if (at >= std::int64_t{hit.sequence->end} - kTicksPerBeat) {
        hit.zone = SequenceZone::LastBeat;
    } else if (at < std::int64_t{hit.sequence->start} + kTicksPerBeat) {
        hit.zone = SequenceZone::FirstBeat;
    }
    return hit;
}

void markTrackSequences(Song& project, int track) {
    for (Sequence* s = project.track(track).sequences; s != nullptr; s = s->next)
        s->marked = 1;
    project.row(track).requestRedraw(RedrawRequest::Marks);
}

void markFromPosition(Song& project, Tick position) {
    forEachSequence(project, [&](int track, Sequence& s) {
        // A sequence that began earlier but still runs at position is marked too; one ending
        // exactly there is not. Existing marks stay.
        if (s.end > position) setMark(project, track, s, 1);
    });
}

void unmarkAllSequences(Song& project) {
    forEachSequence(project, [&](int track, Sequence& s) { setMark(project, track, s, 0); });
}

void toggleMarksInArea(Song& project, int trackA, int trackB, Tick tickA, Tick tickB) {
    // The corners may come in any order. An area wholly outside the tracks leaves firstTrack above
    // lastTrack, so the loop does nothing.
    const int firstTrack = std::max(std::min(trackA, trackB), 0);
    const int lastTrack = std::min(std::max(trackA, trackB), project.lastTrack());
    const Tick from = std::min(tickA, tickB);
    const Tick to = std::max(tickA, tickB);
    for (int track = firstTrack; track <= lastTrack; ++track) {
        for (Sequence* s = project.track(track).sequences; s != nullptr; s = s->next) {
            // An area from 512 to 1024 takes in a sequence starting at 1024 but not one ending at
            // 512.
            if (s->start <= to && s->end > from) setMark(project, track, *s, s->marked ? 0 : 1);
        }
    }
}

MarkedSpan markedSpan(const Song& project) {
    MarkedSpan span;
    forEachSequence(project, [&](int, const Sequence& s) {
        if (!s.marked) return;
        if (!span.anyMarked) {
            // The first marked sequence sets both ends; widening the default span instead would
            // keep 0 as the start of a selection that begins later.
            span = {s.start, s.end, true};
            return;
        }
        span.start = std::min(span.start, s.start);
        span.end = std::max(span.end, s.end);
    });
    return span;
}

void summarizeMarkedSequences(Song& project) {
    clearSelectionSummary(project);
    SelectionSummary& summary = project.selection;
    forEachSequence(project, [&](int, const Sequence& s) {
        if (!s.marked) return;
        const Name& name = s.source().name;
        if (!summary.somethingMarked) {
            summary.somethingMarked = true;
            summary.name = name;
            summary.transpose = s.transpose;
            summary.mute = s.mute;
        } else {
            // Later sequences are compared with the first marked one, and a difference once found
            // stays set. With transposes 0, 2, 0 the summary keeps 0 and reports that they differ.
            summary.namesDiffer = summary.namesDiffer || summary.name != name;
            summary.transposesDiffer = summary.transposesDiffer || summary.transpose != s.transpose;
            summary.mutesDiffer = summary.mutesDiffer || summary.mute != s.mute;
        }
        summary.aliasCountTotal += s.aliasCount;
    });
}

void clearSelectionSummary(Song& project) {
    project.selection = SelectionSummary{};
}

void renameMarkedSequences(Song& project, std::string_view name) {
    const Name newName(name);
    bool renamed = false;
    forEachSequence(project, [&](int, Sequence& s) {
        if (!s.marked) return;
        // The name belongs to the original, so its unmarked aliases show the change too. Rows are
        // flagged in a second pass because an alias in an earlier track may show an original that
        // this pass renames only later.
        s.source().name = newName;
        renamed = true;
    });
    if (!renamed) return;
    // A renamed original shows its new name in every row holding it or one of
    // its aliases; redrawing a row whose name was already this one is harmless.
    forEachSequence(project, [&](int track, const Sequence& s) {
        if (s.source().name == newName) project.row(track).requestRedraw(RedrawRequest::Content);
    });
}

void setMarkedTranspose(Song& project, std::int8_t semitones) {
    forEachSequence(project, [&](int track, Sequence& s) {
        if (!s.marked) return;
        s.transpose = semitones;
        project.row(track).requestRedraw(RedrawRequest::Content);
    });
}

void setMarkedMute(Song& project, std::uint16_t mute) {
    forEachSequence(project, [&](int track, Sequence& s) {
        if (!s.marked) return;
        // Mute and transpose are written to the sequence itself and not to its original, so an
        // alias can differ from its original in both.
        s.mute = mute;
        project.row(track).requestRedraw(RedrawRequest::Content);
    });
}

}  // namespace trelvo
