/*
 * Builds sequences and random event lists for the note tests, and holds simple versions of the
 * operations that work on a vector. A test puts the same events into a sequence and a vector, runs
 * the real operation on one and the reference on the other, and compares them. Marks select the
 * events to edit; the repair clears them first and then uses them as its own deletion flags. Order
 * matters throughout, as ties on one position must come out the same on both sides.
 */
#pragma once

// Building note lists for the tests, and the note operations written as
// plainly as their description reads, on a vector: the references the fast
// versions are checked against.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "model/EventListAppender.h"
#include "model/SequenceCommands.h"
#include "model/SequenceLifecycle.h"
#include "project/Project.h"
#include "support/SongBuilder.h"

namespace trelvo::test {

inline Event marked(Event event) {
    event.marked = 1;
    return event;
}

// An original in a track holding the events.
inline Sequence* addSequenceWith(Project& project, int track, Tick start,
                                 const std::vector<Event>& events) {
    Sequence* sequence = newSequence(project, track, start, true);
    sequence->start = start;
    sequence->end = start + 1'000'000;
    // The events are appended in the order given, with no sort, so a list meant to be out of order
    // reaches the sequence that way.
    EventListAppender appender(project, sequence->events);
    for (const Event& event : events)
        appender.append(event);
    insertIntoTrack(project, track, sequence);
    return sequence;
}

// Random lists: notes, controllers and programs on a few keys and positions
// close together, so that equal positions, overlaps, orphans and hanging
// notes are common. `ordered` sorts them by position.
inline std::vector<Event> randomEvents(std::mt19937& random, int count, bool ordered) {
    // Negative positions are included because division towards zero makes the grids behave
    // differently below 0.
    std::uniform_int_distribution<int> position(-40, 400);
    std::uniform_int_distribution<int> key(58, 63);
    std::uniform_int_distribution<int> value(0, 127);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<int> channel(0, 3);
    std::bernoulli_distribution mark(0.5);
    std::vector<Event> events;
    for (int i = 0; i < count; ++i) {
        const int k = kind(random);
        // Out of ten kinds four are note-ons, four note-offs, one a controller and one a program
        // change.
        const std::uint8_t status = k < 4 ? 0x90 : k < 8 ? 0x80 : k < 9 ? 0xB0 : 0xC0;
        // The braces make the draws run from left to right. As constructor arguments in
        // parentheses their order would be open, and one seed could give different lists.
        events.push_back(
            Event{position(random), static_cast<std::uint8_t>(status | channel(random)),
                  static_cast<std::uint8_t>(key(random)), static_cast<std::uint8_t>(value(random)),
                  static_cast<std::uint16_t>(mark(random) ? 1 : 0)});
    }
    if (ordered)
        std::stable_sort(events.begin(), events.end(),
                         [](const Event& a, const Event& b) { return a.position < b.position; });
    return events;
}

namespace reference {

// insertEvent: behind every event, walking back from the end, that doesn't
// lie after the new one.
inline void insert(std::vector<Event>& list, Event event, std::optional<int> fixedChannel) {
    // The channel is ORed in, so bits already in the status stay.
    if (fixedChannel) event.status = static_cast<std::uint8_t>(event.status | *fixedChannel);
    std::size_t at = list.size();
    // Stops at the first event from the end that isn't later, even in an unordered list: with
    // positions 100, 300, 50 a new event at 60 goes to the very end.
    while (at > 0 && list[at - 1].position > event.position)
        --at;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), event);
}

// sortEvents: the adjacent-swap sort.
inline void sort(std::vector<Event>& list) {
    std::size_t i = 0;
    while (i + 1 < list.size()) {
        // Only a strictly later event is swapped back, so events on one position keep their order.
        if (list[i].position > list[i + 1].position) {
            std::swap(list[i], list[i + 1]);
            // The event just moved forward may also belong before its new neighbour, so the walk
            // steps back to compare them.
            if (i > 0) --i;
        } else {
            ++i;
        }
    }
}

// Only the status counts: a note-on with velocity 0 is still a note-on here.
inline bool isNoteOn(const Event& e) {
    return (e.status & 0xF0) == 0x90;
}
inline bool isNoteOff(const Event& e) {
    return (e.status & 0xF0) == 0x80;
}

inline void duplicate(std::vector<Event>& list, std::optional<int> fixedChannel) {
    // Going backwards by index is safe because a copy always lands behind its source, so the
    // indexes still to visit don't shift. Copies on one position come out reversed: A, B becomes
    // A, B, B', A'.
    for (std::size_t i = list.size(); i-- > 0;) {
        if (list[i].marked == 0) continue;
        list[i].marked = 0;
        Event copy = list[i];
        copy.marked = 1;
        insert(list, copy, fixedChannel);
    }
}

inline void move(std::vector<Event>& list, Tick delta, int keyDelta) {
    for (Event& e : list) {
        if (e.marked == 0 || !(isNoteOn(e) || isNoteOff(e))) continue;
        e.position += delta;
        // Clamping happens in int, before the narrowing, so a key below 0 doesn't wrap round to a
        // high one.
        e.data1 = static_cast<std::uint8_t>(std::clamp(e.data1 + keyDelta, 0, 127));
    }
}

inline void resize(std::vector<Event>& list, Tick delta) {
    std::array<int, 128> open;
    // For each key, the index of its latest note-on still without a note-off, or -1.
    open.fill(-1);
    for (std::size_t i = 0; i < list.size(); ++i) {
        Event& e = list[i];
        if (isNoteOn(e)) {
            open[e.data1] = static_cast<int>(i);
        } else if (isNoteOff(e) && open[e.data1] >= 0) {
            const Event& on = list[static_cast<std::size_t>(open[e.data1])];
            // The mark of the note-on decides, not that of the note-off. A change that would leave
            // less than 8 ticks is dropped, not shortened: with a note from 100 to 120, -12 gives
            // 108, but -13 leaves 120.
            if (on.marked != 0 && e.position + delta >= on.position + 8) e.position += delta;
            open[e.data1] = -1;
        }
    }
}

inline Tick target(Tick p, int n, bool triplet) {
    if (!triplet) {
        const int h = 1 << (n - 1);
        int q = p / h;
        if (q % 2 != 0) q += 1;
        q >>= 1;
        return q * (1 << n);
    }
    const int period = 1 << (n + 1);
    const int base = (p / period) * period;
    const int rem = p - base;
    // The division drops the remainder, so three steps end short of the period: 3 * 170 = 510 of
    // 512. The grid must be at least 2 here, or g / 2 is 0.
    const int g = period / 3;
    int k = rem / (g / 2);
    if (k % 2 != 0) k += 1;
    k >>= 1;
    return base + k * g;
}

// mode 0 Starts, 1 Ends, 2 Starts Nearer
inline void quantize(std::vector<Event>& list, int n, int mode, bool triplet) {
    for (Event& e : list) {
        if (e.marked == 0) continue;
        if (mode == 1 ? !isNoteOff(e) : !isNoteOn(e)) continue;
        const Tick q = target(e.position, n, triplet);
        e.position = mode == 2 ? (e.position + q) / 2 : q;
    }
    // The sort runs even if nothing was marked, so an unordered list always comes out ordered.
    sort(list);
}

inline void compress(std::vector<Event>& list, int t, int c, int gain) {
    for (Event& e : list) {
        if (e.marked == 0 || isNoteOff(e)) continue;
        int v = e.data2;
        // Above the threshold the excess is divided: 100 with threshold 64 and c = 1 gives 64 + 36
        // / 2 = 82. For negative c the distance below it grows instead: 60 with c = -1 gives 64 -
        // 4 * 2 = 56.
        if (c > 0 && v > t) v = t + (v - t) / (c + 1);
        if (c < 0 && v < t) v = t + (v - t) * (1 - c);
        e.data2 = static_cast<std::uint8_t>(std::clamp(v + gain, 0, 127));
    }
}

// Returns whether corrections were made.
inline bool repair(std::vector<Event>& list, std::optional<int> fixedChannel) {
    for (Event& e : list)
        e.marked = 0;
    bool corrected = false;
    std::array<bool, 128> open{};
    std::vector<Event> pending;
    for (Event& e : list) {
        if (isNoteOn(e)) {
            if (open[e.data1]) {
                // Kept aside, since inserting now would invalidate the running loop. The key stays
                // open, so the next note-off closes the newer note.
                pending.push_back(Event{e.position - 1, 0x80, e.data1, 0, 0});
            } else {
                open[e.data1] = true;
            }
        } else if (isNoteOff(e)) {
            if (open[e.data1]) {
                open[e.data1] = false;
            } else {
                e.marked = 1;
                corrected = true;
            }
        }
    }
    for (const Event& off : pending) {
        insert(list, off, fixedChannel);
        corrected = true;
    }
    // This pass must follow the insertions, because the added note-offs close the earlier
    // overlapping notes. What remains is at most one note-on per key with no note-off behind it.
    std::array<int, 128> sounding;
    sounding.fill(-1);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (isNoteOn(list[i])) sounding[list[i].data1] = static_cast<int>(i);
        if (isNoteOff(list[i])) sounding[list[i].data1] = -1;
    }
    for (int i : sounding) {
        if (i < 0) continue;
        list[static_cast<std::size_t>(i)].marked = 1;
        corrected = true;
    }
    std::erase_if(list, [](const Event& e) { return e.marked != 0; });
    return corrected;
}

}  // namespace reference

}  // namespace trelvo::test
