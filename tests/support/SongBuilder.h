/*
 * Builds songs for tests in a few calls and reads them back in forms that are easy to compare and
 * print. Single events are made first and handed to addSequence(), which fills a sequence and puts
 * it into a track; addAlias() then works from a sequence that already exists. The reading helpers
 * turn the project's linked structures into vectors, and the comparison and print functions let
 * assertions use those directly.
 */
#pragma once

#include <initializer_list>
#include <vector>

#include "model/EventList.h"
#include "model/EventListAppender.h"
#include "model/SequenceCommands.h"
#include "model/SequenceLifecycle.h"
#include "project/Project.h"

namespace trelvo::test {

// A note-on, note-off or controller at a position relative to the sequence start.
inline Event noteOn(Tick at, int key, int velocity = 100, int channel = 0) {
    // The channel goes into the low four bits, so channel 3 gives 0x93; it must be 0 to 15 to
    // leave the message type intact.
    return Event{at, static_cast<std::uint8_t>(0x90 | channel), static_cast<std::uint8_t>(key),
                 static_cast<std::uint8_t>(velocity), 0};
}
inline Event noteOff(Tick at, int key, int channel = 0) {
    return Event{at, static_cast<std::uint8_t>(0x80 | channel), static_cast<std::uint8_t>(key), 0,
                 0};
}
inline Event controller(Tick at, int number, int value) {
    return Event{at, 0xB0, static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(value), 0};
}

// Puts an original from start to end holding the events into a track's list.
inline Sequence* addSequence(Project& project, int track, Tick start, Tick end,
                             std::initializer_list<Event> events = {}, bool marked = false) {
    Sequence* sequence = newSequence(project, track, start, true);
    sequence->start = start;
    sequence->end = end;
    sequence->marked = marked ? 1 : 0;
    EventListAppender appender(project, sequence->events);
    // The events are handed over in the order listed; nothing here sorts them.
    for (const Event& event : events)
        appender.append(event);
    insertIntoTrack(project, track, sequence);
    return sequence;
}

inline Sequence* addMarked(Project& project, int track, Tick start, Tick end,
                           std::initializer_list<Event> events = {}) {
    return addSequence(project, track, start, end, events, true);
}

// An alias of a sequence at another start, put into a track.
inline Sequence* addAlias(Project& project, int track, Sequence& original, Tick start) {
    Sequence* alias = makeAlias(project, original);
    alias->marked = 0;
    // The alias takes over the original's length: with an original from 100 to 340, an alias at
    // 1000 ends at 1240.
    alias->end = start + (original.end - original.start);
    alias->start = start;
    insertIntoTrack(project, track, alias);
    return alias;
}

// Returns copies of the events, so later edits to the sequence do not show in the result.
inline std::vector<Event> eventsOf(const Sequence& sequence) {
    std::vector<Event> events;
    for (EventWalker walk(sequence.events); !walk.done(); walk.advance())
        events.push_back(walk.event());
    return events;
}

inline std::vector<Tick> positionsOf(const Sequence& sequence) {
    std::vector<Tick> positions;
    for (const Event& event : eventsOf(sequence))
        positions.push_back(event.position);
    return positions;
}

// The sequences of a track, in list order.
inline std::vector<Sequence*> sequencesOf(Project& project, int track) {
    // These pointers lead to the project's own sequences, so a change made through them changes
    // the song.
    std::vector<Sequence*> list;
    for (Sequence* s = project.track(track).sequences; s != nullptr; s = s->next)
        list.push_back(s);
    return list;
}

struct Span {
    Tick start;
    Tick end;
    bool operator==(const Span&) const = default;
};

inline std::vector<Span> spansOf(Project& project, int track) {
    std::vector<Span> spans;
    for (Sequence* s : sequencesOf(project, track))
        spans.push_back({s->start, s->end});
    return spans;
}

inline void PrintTo(const Span& span, std::ostream* out) {
    *out << span.start << ".." << span.end;
}

}  // namespace trelvo::test

namespace trelvo {
// This stands in trelvo, the namespace of Event, because the lookup from inside std::vector's
// comparison searches there and not in trelvo::test. Two events that differ only in their mark are
// unequal.
inline bool operator==(const Event& a, const Event& b) {
    return a.position == b.position && a.status == b.status && a.data1 == b.data1 &&
           a.data2 == b.data2 && a.marked == b.marked;
}
inline void PrintTo(const Event& e, std::ostream* out) {
    *out << "{" << e.position << ", 0x" << std::hex << int(e.status) << std::dec << ", "
         << int(e.data1) << ", " << int(e.data2) << (e.marked ? ", marked" : "") << "}";
}
}  // namespace trelvo
