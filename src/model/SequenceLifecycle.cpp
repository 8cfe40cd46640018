#include "model/SequenceLifecycle.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "catalog/Catalog.h"
#include "model/EventList.h"
#include "model/Song.h"
#include "platform/memory/Allocation.h"

namespace trelvo {

namespace {

constexpr int kCatalogNoMemorySequence = 174;
constexpr int kCatalogNoMemoryAlias = 176;
constexpr Tick kNewSequenceLength = 4 * kTicksPerBeat;
constexpr Tick kSongLengthMargin = 30;

// Starts and ends of a damaged file can lie anywhere in the 32-bit range, so
// sums of them are formed in 64 bits and kept at the range's edge.
Tick saturatedTick(std::int64_t value) {
    return static_cast<Tick>(std::clamp<std::int64_t>(value, std::numeric_limits<Tick>::min(),
                                                      std::numeric_limits<Tick>::max()));
}

// The last sequence of a maximal run in ascending start order from `first`.
Sequence* endOfRun(Sequence* first) {
    while (first->next != nullptr && first->next->start >= first->start)
        first = first->next;
    return first;
}

// Merges two ascending lists onto *link; a sequence of `later` goes first
// only when it starts strictly earlier, so equal starts keep their order.
// Returns the link after the last sequence merged.
Sequence** mergeRuns(Sequence* earlier, Sequence* later, Sequence** link) {
    while (earlier != nullptr && later != nullptr) {
        Sequence*& taken = later->start < earlier->start ? later : earlier;
        *link = taken;
        link = &taken->next;
        taken = taken->next;
    }
    *link = earlier != nullptr ? earlier : later;
    while (*link != nullptr)
        link = &(*link)->next;
    return link;
}

// A stable merge sort of the list by start that needs no storage: each pass
// merges neighbouring ascending runs, so a sorted list takes one pass and any
// list at most log2(n) + 1.
Sequence* sortByStart(Sequence* list) {
    for (;;) {
        Sequence* sorted = nullptr;
        Sequence** link = &sorted;
        int runs = 0;
        Sequence* rest = list;
        while (rest != nullptr) {
            Sequence* first = rest;
            Sequence* firstEnd = endOfRun(first);
            rest = firstEnd->next;
            ++runs;
            if (rest == nullptr) {
                *link = first;
                break;
            }
            Sequence* second = rest;
            Sequence* secondEnd = endOfRun(second);
            rest = secondEnd->next;
            ++runs;
            firstEnd->next = nullptr;
            secondEnd->next = nullptr;
            link = mergeRuns(first, second, link);
        }
        if (runs <= 2) return sorted;
        list = sorted;
    }
}

// Applies the rule of updateAliases to one alias; false when it isn't one of
// `original`.
bool followOriginal(Sequence& alias, const Sequence& original, Tick delta) {
    if (alias.original != &original) return false;
    alias.start = saturatedTick(std::int64_t{alias.start} + delta);
    alias.end = saturatedTick(std::int64_t{alias.start} + original.end - original.start);
    alias.events = original.events;
    return true;
}

}  // namespace

Sequence* newSequence(Song& project, int track, Tick position, bool withFirstBlock) {
    Sequence* sequence = tryCreate<Sequence>().release();
    if (sequence == nullptr) return nullptr;
    sequence->name = project.track(track).name;
    sequence->start = beatFloor(position);
    sequence->end = saturatedTick(std::int64_t{sequence->start} + kNewSequenceLength);
    if (withFirstBlock) sequence->events = allocEventBlock();
    return sequence;
}

Sequence* insertPendingSequence(Song& project, int track) {
    TrackRowState& row = project.row(track);
    Sequence* sequence = row.pendingSequence;
    if (sequence == nullptr) return nullptr;
    sequence->track = static_cast<std::int16_t>(track);
    row.requestRedraw(RedrawRequest::Content);

    // Stops at the first sequence starting at or after it, so a new sequence
    // goes in front of those with its start.
    Sequence** link = &project.track(track).sequences;
    while (*link != nullptr && (*link)->start < sequence->start)
        link = &(*link)->next;
    sequence->next = *link;
    *link = sequence;

    growSongTo(project, sequence->end);
    row.pendingSequence = nullptr;
    return sequence;
}

void resortTrack(Song& project, int track) {
    Sequence*& head = project.track(track).sequences;
    if (head == nullptr) return;
    head = sortByStart(head);
    Sequence* last = head;
    while (last->next != nullptr)
        last = last->next;
    growSongTo(project, last->end);
}

void growSongTo(Song& project, Tick end) {
    const Tick beats = end >> 8;  // whole beats, rounding towards minus infinity
    if (beats <= project.songLength) return;
    // The length is a 16-bit count: past its top it stays at the top rather
    // than wrapping to a short song.
    constexpr Tick kLongest = std::numeric_limits<std::uint16_t>::max();
    project.songLength = static_cast<std::uint16_t>(std::min(beats + kSongLengthMargin, kLongest));
}

void unlinkSequence(Song& project, Sequence& sequence) {
    project.observer().closeEditorFor(sequence);
    if (project.activeSequence == &sequence) project.activeSequence = nullptr;
    if (sequence.track >= 0 && sequence.track < kMaxTracks) {
        for (Sequence** link = &project.track(sequence.track).sequences; *link != nullptr;
             link = &(*link)->next) {
            if (*link == &sequence) {
                *link = sequence.next;
                project.row(sequence.track).requestRedraw(RedrawRequest::Content);
                break;
            }
        }
    }
    sequence.next = nullptr;
    sequence.track = -1;
}

void freeSequence(Sequence* sequence) {
    if (sequence == nullptr) return;
    if (sequence->isAlias()) {
        --sequence->original->aliasCount;
    } else {
        freeEventList(sequence->events);
    }
    delete sequence;
}

void discardSequence(Song& project, Sequence* sequence) {
    if (sequence == nullptr) return;
    if (project.sequenceKeeper == nullptr) {
        ++project.sequencesFreedUnkept;
        freeSequence(sequence);
        return;
    }
    if (sequence->isAlias()) --sequence->original->aliasCount;
    project.sequenceKeeper->keep(*sequence);
}

void releaseTrackSequences(Song& project, int track) {
    Sequence*& head = project.track(track).sequences;
    if (head == nullptr) return;
    Sequence* sequence = head;
    head = nullptr;
    if (project.sequenceKeeper == nullptr) ++project.sequencesFreedUnkept;
    while (sequence != nullptr) {
        Sequence* next = sequence->next;
        if (project.activeSequence == sequence) project.activeSequence = nullptr;
        if (project.sequenceKeeper != nullptr) {
            sequence->next = nullptr;
            sequence->track = -1;
            project.sequenceKeeper->keep(*sequence);
        } else {
            if (!sequence->isAlias()) freeEventList(sequence->events);
            delete sequence;
        }
        sequence = next;
    }
    project.row(track).requestRedraw(RedrawRequest::Content);
}

void freeTrackSequences(Song& project, int track) {
    // The editor is told about every sequence before any is released: an
    // alias later in the list may show an original released before it.
    for (Sequence* s = project.track(track).sequences; s != nullptr; s = s->next) {
        project.observer().closeEditorFor(*s);
    }
    releaseTrackSequences(project, track);
}

Sequence* makeAlias(Song& project, Sequence& sequence) {
    Sequence& original = sequence.source();
    // A count at its top refuses like a shortage: one more would wrap it,
    // and an original whose count reads 0 could be freed under its aliases.
    Sequence* alias = original.aliasCount < std::numeric_limits<std::int16_t>::max()
                          ? tryCreate<Sequence>().release()
                          : nullptr;
    if (alias == nullptr) {
        project.requester().showMessage(catalogText(kCatalogNoMemoryAlias));
        return nullptr;
    }
    alias->start = sequence.start;
    alias->end = sequence.end;
    alias->transpose = sequence.transpose;
    alias->marked = 1;
    alias->original = &original;
    alias->events = original.events;
    ++original.aliasCount;
    alias->track = sequence.track;
    alias->mute = sequence.mute;
    return alias;
}

Sequence* makeRealCopy(Song& project, const Sequence& sequence) {
    Sequence* copy = tryCreate<Sequence>().release();
    if (copy == nullptr) {
        project.requester().showMessage(catalogText(kCatalogNoMemorySequence));
        return nullptr;
    }
    const Sequence& source = sequence.source();
    copy->name = source.name;
    copy->start = sequence.start;
    copy->end = sequence.end;
    copy->transpose = sequence.transpose;
    copy->track = sequence.track;
    copy->mute = sequence.mute;
    copy->marked = 1;
    // The original's list rather than the alias's pointer to it: a clipboard
    // alias must not be trusted to have followed every change of it.
    copy->events = copyEventList(project, source.events);
    return copy;
}

void updateAliases(Song& project, Sequence& original, Tick delta) {
    if (original.aliasCount == 0) return;
    for (int track = 0; track < kMaxTracks; ++track) {
        for (Sequence* s = project.track(track).sequences; s != nullptr; s = s->next) {
            if (followOriginal(*s, original, delta)) {
                project.row(track).requestRedraw(RedrawRequest::Content);
            }
        }
    }
    // The clipboard's aliases count in the original's alias count too; they
    // follow it the same way so that a paste gets its current length and list.
    for (Sequence* s = project.clipboard.head; s != nullptr; s = s->next) {
        followOriginal(*s, original, delta);
    }
}

}  // namespace trelvo
