/*
 * Copies marked sequences to the clipboard and pastes them back at another position. Copying
 * stores aliases of the marked sequences, and pasting makes a new sequence from each entry,
 * shifted so that the smallest copied start lands on the paste position. Clipboard aliases count
 * in their originals, so they have to be cleared or made real while those originals still exist.
 */
#include <algorithm>
#include <cstdint>
#include <limits>

#include "catalog/Catalog.h"
#include "model/SequenceCommands.h"
#include "model/SequenceLifecycle.h"
#include "model/SequenceSelection.h"
#include "model/Song.h"

namespace trelvo {

bool refusedWhilePlaying(Song& project) {
    if (!project.playerRunning()) return false;
    project.requester().showMessage(catalogText(290));
    return true;
}

void insertIntoTrack(Song& project, int track, Sequence* sequence) {
    TrackRowState& row = project.row(track);
    // insertPendingSequence empties the slot when it is done, so the sequence already waiting is
    // held here and put back afterwards.
    Sequence* waiting = row.pendingSequence;
    row.pendingSequence = sequence;
    insertPendingSequence(project, track);
    row.pendingSequence = waiting;
}

void copySequences(Song& project) {
    clearClipboard(project);
    project.clipboard.origin = std::numeric_limits<Tick>::max();
    for (int track = 0; track < project.trackCount; ++track) {
        for (Sequence* s = project.track(track).sequences; s != nullptr; s = s->next) {
            if (!s->marked) continue;
            project.clipboard.origin = std::min(project.clipboard.origin, s->start);
            // Copying an alias makes another alias of its original, so a clipboard entry never
            // points at an alias.
            if (Sequence* alias = makeAlias(project, *s)) {
                alias->next = project.clipboard.head;
                project.clipboard.head = alias;
            }
            s->marked = 0;
            project.row(track).requestRedraw(RedrawRequest::Marks);
        }
    }
    clearSelectionSummary(project);
    project.observer().redrawFlaggedRows();
    project.observer().redrawInfoSequenceSection();
}

Tick pasteSequences(Song& project, Tick position) {
    if (refusedWhilePlaying(project)) return position;
    unmarkAllSequences(project);
    Tick result = position;
    // With origin 1024 and position 4096 the offset is 3072, so a copied 1280 to 2304 lands at
    // 4352 to 5376. With an empty clipboard no entry uses the offset, and position is returned.
    const std::int64_t offset = std::int64_t{position} - project.clipboard.origin;
    const auto moved = [offset](Tick tick) {
        return static_cast<Tick>(std::clamp<std::int64_t>(tick + offset, INT32_MIN, INT32_MAX));
    };
    for (Sequence* entry = project.clipboard.head; entry != nullptr; entry = entry->next) {
        // Both ways return a marked sequence, so after the unmarking above the pasted ones become
        // the selection.
        Sequence* pasted =
            entry->isAlias() ? makeAlias(project, *entry) : makeRealCopy(project, *entry);
        if (pasted == nullptr) continue;
        pasted->start = moved(pasted->start);
        pasted->end = moved(pasted->end);
        result = std::max(result, pasted->end);
        const int track = std::clamp<int>(entry->track, 0, project.lastTrack());
        insertIntoTrack(project, track, pasted);
    }
    project.editPosition = result;
    summarizeMarkedSequences(project);
    project.observer().redrawFlaggedRows();
    project.observer().redrawInfoSequenceSection();
    return result;
}

void clearClipboard(Song& project) {
    Sequence* entry = project.clipboard.head;
    project.clipboard.head = nullptr;
    while (entry != nullptr) {
        Sequence* next = entry->next;
        entry->next = nullptr;
        freeSequence(entry);
        entry = next;
    }
}

void adjustClipboardAliasCounts(Song& project, int delta) {
    for (Sequence* entry = project.clipboard.head; entry != nullptr; entry = entry->next) {
        // An original with three aliases here changes by three times delta; an entry already made
        // real has no original to adjust.
        if (entry->isAlias()) {
            entry->original->aliasCount =
                static_cast<std::int16_t>(entry->original->aliasCount + delta);
        }
    }
}

void makeClipboardReal(Song& project) {
    Sequence** link = &project.clipboard.head;
    while (Sequence* entry = *link) {
        if (!entry->isAlias()) {
            link = &entry->next;
            continue;
        }
        // An alias that can't be made real is dropped: its original is about
        // to be freed, and the entry would be left pointing at nothing.
        Sequence* real = makeRealCopy(project, *entry);
        // The entry is freed only after the copy is made, because the copy reads its name and
        // events from the original through the entry.
        Sequence* next = entry->next;
        entry->next = nullptr;
        freeSequence(entry);
        if (real != nullptr) {
            real->next = next;
            *link = real;
            link = &real->next;
        } else {
            *link = next;
        }
    }
}

}  // namespace trelvo
