#include "editing/NoteRepair.h"

#include <array>
#include <cstdint>
#include <new>

#include "catalog/Catalog.h"
#include "editing/EventMerge.h"
#include "editing/NoteMarking.h"
#include "editing/TickArithmetic.h"
#include "model/EventList.h"
#include "model/EventOrder.h"
#include "model/Sequence.h"
#include "platform/memory/Allocation.h"
#include "project/Project.h"

namespace trelvo {

namespace {

constexpr int kCorrectedText = 71;
constexpr int kAllOkayText = 72;
constexpr std::uint8_t kNoteOff = 0x80;

// Walks the list with an open flag per key. An overlapped note-on, one whose
// key is still open, calls `overlap`; a note-off of a closed key is an orphan
// and gets marked. Returns the number of orphans.
template <class OnOverlap>
std::size_t walkOpenKeys(EventBlock* first, OnOverlap overlap) {
    std::array<bool, 256> open{};
    std::size_t orphans = 0;
    for (EventWalker walk(first); !walk.done(); walk.advance()) {
        Event& event = walk.event();
        bool& keyOpen = open[event.data1];
        if (event.isNoteOn()) {
            if (keyOpen) overlap(event);
            keyOpen = true;
        } else if (event.isNoteOff()) {
            if (!keyOpen) {
                event.marked = 1;
                ++orphans;
            }
            keyOpen = false;
        }
    }
    return orphans;
}

// Ends every overlapped note one tick before the note-on that overlaps it:
// walks the list as it was before the repair added anything, collecting the
// note-offs in list order (so in position order), and merges them in at once.
// A list out of order takes them one by one, as the merge would not give the
// same places. Without memory to note them down they are skipped. True when
// there were any to add, also when the blocks for them could not be had (the
// shortage has been shown then).
bool endOverlappedNotes(Project& project, Sequence& sequence, std::size_t overlaps) {
    if (overlaps == 0) return false;
    ByteBuffer room = tryAllocateBytes(overlaps * sizeof(Event));
    if (room == nullptr) return false;
    Event* noteOffs = reinterpret_cast<Event*>(room.get());
    std::size_t count = 0;
    // This walk marks the same orphans again.
    walkOpenKeys(sequence.events, [&](const Event& noteOn) {
        new (&noteOffs[count++])
            Event{saturatedTick(std::int64_t{noteOn.position} - 1), kNoteOff, noteOn.data1, 0, 0};
    });

    if (isPositionOrdered(sequence.events)) {
        insertSortedEvents(project, sequence, noteOffs, count);
        return true;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const Event& off = noteOffs[i];
        insertEvent(project, sequence, off.position, off.status, off.data1, 0, 0);
    }
    return true;
}

// Marks the note-ons that no note-off ends. True when there was one.
bool markHangingNotes(Sequence& sequence) {
    std::array<Event*, 256> open{};
    for (EventWalker walk(sequence.events); !walk.done(); walk.advance()) {
        Event& event = walk.event();
        if (event.isNoteOn()) open[event.data1] = &event;
        if (event.isNoteOff()) open[event.data1] = nullptr;
    }
    bool any = false;
    for (Event* noteOn : open) {
        if (noteOn == nullptr) continue;
        noteOn->marked = 1;
        any = true;
    }
    return any;
}

}  // namespace

bool repairNotes(Project& project, Sequence& sequence) {
    if (sequence.isAlias()) return false;
    clearMarks(sequence);
    std::size_t overlaps = 0;
    const std::size_t orphans = walkOpenKeys(sequence.events, [&](const Event&) { ++overlaps; });
    bool corrected = orphans > 0;
    if (endOverlappedNotes(project, sequence, overlaps)) corrected = true;
    if (markHangingNotes(sequence)) corrected = true;
    deleteMarkedEvents(sequence);
    project.requester().showMessage(catalogText(corrected ? kCorrectedText : kAllOkayText));
    return corrected;
}

}  // namespace trelvo
