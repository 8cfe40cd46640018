/*
 * Finds the note under the pointer by replaying the sequence's event list up to the pointer's
 * time, relative to the sequence start, while remembering the latest open note on the key and on
 * the key below. The same walker then runs on to the note's end, from which the resize zone is
 * measured. Stopping early relies on a list ordered by position.
 */
#include "editing/NoteHitTest.h"

#include <cstdint>

#include "model/EventList.h"
#include "model/Sequence.h"

namespace trelvo {

bool isBlackKey(int key) {
    if (key < 0) return false;
    switch (key % 12) {
        case 1:
        case 3:
        case 6:
        case 8:
        case 10:
            return true;
        default:
            return false;
    }
}

NoteHit findNoteAt(Tick position, int key, Sequence& sequence) {
    if (sequence.isAlias()) return {};
    const std::int64_t r = std::int64_t{position} - sequence.start;

    // The notes sounding at r on the key and on the key below.
    EventSlot found{};
    EventSlot below{};
    const Event* lastSeen = nullptr;
    EventWalker walk(sequence.events);
    for (; !walk.done() && walk.event().position <= r; walk.advance()) {
        const Event& event = walk.event();
        lastSeen = &event;
        if (event.isNoteOn()) {
            if (event.data1 == key) found = walk.slot();
            if (event.data1 == key - 1) below = walk.slot();
        } else if (event.isNoteOff()) {
            // A note-off at exactly r has already ended its note, as the walk includes events at
            // r.
            if (event.data1 == key) found = {};
            if (event.data1 == key - 1) below = {};
        }
    }
    if (found.block == nullptr && below.block != nullptr && isBlackKey(key)) found = below;
    if (found.block == nullptr) return {};

    Event& noteOn = found.block->slots[static_cast<std::size_t>(found.slot)];
    // The note's end: its note-off, or the list's last event for a note that
    // never ends.
    for (; !walk.done(); walk.advance()) {
        lastSeen = &walk.event();
        if (lastSeen->isNoteOff() && lastSeen->data1 == noteOn.data1) break;
    }
    const std::int64_t on = noteOn.position;
    const std::int64_t off = lastSeen->position;
    // With the note-on at 0 and the note-off at 96 the zone starts at 96 - 32 = 64.
    return {&noteOn, found, r >= off - (off - on) / 3};
}

}  // namespace trelvo
