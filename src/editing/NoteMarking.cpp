/*
 * Sets, clears and inverts the marked flag directly on the events of a sequence's list, without
 * adding, removing or moving any. Rule and rectangle marking first touch single events, then both
 * finish with propagateNoteMarks, which pairs note-ons with note-offs so that notes end up marked
 * as a whole. A reference note only supplies the value that a rule compares with.
 */
#include "editing/NoteMarking.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "catalog/Catalog.h"
#include "model/EventList.h"
#include "model/Sequence.h"
#include "project/Project.h"

namespace trelvo {

namespace {

constexpr int kReferenceNoteNeededText = 247;

bool picks(MarkRule rule, const Event& noteOn, std::uint8_t value) {
    switch (rule) {
        case MarkRule::All:
            return true;
        case MarkRule::SameKey:
            return noteOn.data1 == value;
        case MarkRule::HigherAndSame:
            return noteOn.data1 >= value;
        case MarkRule::LowerAndSame:
            return noteOn.data1 <= value;
        case MarkRule::Quieter:
            return noteOn.data2 < value;
        case MarkRule::SameChannel:
            return noteOn.channel() == value;
    }
    // Reached only by a value outside the enum; such a rule picks nothing.
    return false;
}

}  // namespace

void clearMarks(Sequence& sequence) {
    if (sequence.isAlias()) return;
    for (EventWalker walk(sequence.events); !walk.done(); walk.advance())
        walk.event().marked = 0;
}

void propagateNoteMarks(Sequence& sequence) {
    if (sequence.isAlias()) return;
    // Indexed by the whole data byte, so a damaged key above 127 pairs only
    // with itself.
    std::array<Event*, 256> open{};
    for (EventWalker walk(sequence.events); !walk.done(); walk.advance()) {
        Event& event = walk.event();
        Event*& noteOn = open[event.data1];
        if (event.isNoteOn()) {
            // A second note-on while the key is open replaces the first: the next note-off pairs
            // with the second, and the first exchanges no mark.
            noteOn = &event;
        } else if (event.isNoteOff() && noteOn != nullptr) {
            if (noteOn->marked != 0) {
                event.marked = 1;
            } else if (event.marked != 0) {
                noteOn->marked = 1;
            }
            // Closing the key keeps a further note-off from pairing with the same note-on again.
            noteOn = nullptr;
        }
    }
}

void markNotesByRule(Sequence& sequence, MarkRule rule, std::uint8_t value) {
    if (sequence.isAlias()) return;
    // The clearing comes before the walk, or it would wipe out the marks just set.
    if (rule == MarkRule::Quieter) clearMarks(sequence);
    for (EventWalker walk(sequence.events); !walk.done(); walk.advance()) {
        Event& event = walk.event();
        if (event.isNoteOn() && picks(rule, event, value)) event.marked = 1;
    }
    propagateNoteMarks(sequence);
}

bool needsReferenceNote(MarkRule rule) {
    return rule == MarkRule::HigherAndSame || rule == MarkRule::LowerAndSame ||
           rule == MarkRule::Quieter || rule == MarkRule::SameChannel;
}

std::uint8_t referenceValue(MarkRule rule, const Event& reference) {
    switch (rule) {
        case MarkRule::HigherAndSame:
        case MarkRule::LowerAndSame:
            return reference.data1;
        case MarkRule::Quieter:
            return reference.data2;
        case MarkRule::SameChannel:
            return reference.channel();
        case MarkRule::All:
        case MarkRule::SameKey:
            break;
    }
    return 0;
}

bool markNotesLikeReference(Project& project, Sequence& sequence, MarkRule rule,
                            const Event* reference) {
    // Checked before any marking, since Quieter would already have cleared the old marks.
    if (needsReferenceNote(rule) && reference == nullptr) {
        project.requester().showMessage(catalogText(kReferenceNoteNeededText));
        return false;
    }
    markNotesByRule(sequence, rule, reference != nullptr ? referenceValue(rule, *reference) : 0);
    return true;
}

void toggleMarksInRectangle(Sequence& sequence, int key1, int key2, Tick position1,
                            Tick position2) {
    if (sequence.isAlias()) return;
    const int lowKey = std::min(key1, key2);
    const int highKey = std::max(key1, key2);
    const Tick first = std::min(position1, position2);
    const Tick last = std::max(position1, position2);
    for (EventWalker walk(sequence.events); !walk.done(); walk.advance()) {
        Event& event = walk.event();
        // Added in 64 bits, since start plus position can exceed the tick range.
        const std::int64_t at = std::int64_t{sequence.start} + event.position;
        // Events are expected in position order: the first one past the range ends the walk, and
        // those behind it are not inverted.
        if (at > last) break;
        if (!event.isNoteOn() && !event.isNoteOff()) continue;
        if (at >= first && event.data1 >= lowKey && event.data1 <= highKey)
            event.marked = event.marked != 0 ? 0 : 1;
    }
    // An unmarked note with just its note-on inside has that end marked by now, and its note-off
    // follows here even when it lies past the range.
    propagateNoteMarks(sequence);
}

}  // namespace trelvo
