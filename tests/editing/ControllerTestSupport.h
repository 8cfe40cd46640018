#pragma once

// Lists of controller events for the tests, and the controller operations
// written as plainly as their description reads, on a vector: the references
// the list versions are checked against.

#include <cstdint>
#include <random>
#include <vector>

#include "editing/GridRounding.h"
#include "model/EventListAppender.h"
#include "model/SequenceCommands.h"
#include "model/SequenceLifecycle.h"
#include "project/Project.h"
#include "support/SongBuilder.h"

namespace trelvo::test {

inline Event markedEvent(Event event) {
    event.marked = 1;
    return event;
}

inline Event pitchBend(Tick at, int value) {
    return Event{at, 0xE0, 0, static_cast<std::uint8_t>(value), 0};
}
inline Event program(Tick at, int number) {
    return Event{at, 0xC0, static_cast<std::uint8_t>(number), 0, 0};
}
inline Event channelPressure(Tick at, int value) {
    return Event{at, 0xD0, static_cast<std::uint8_t>(value), 0, 0};
}
inline Event polyPressure(Tick at, int key, int value) {
    return Event{at, 0xA0, static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(value), 0};
}

// An original in track 0 holding the events.
inline Sequence* sequenceHolding(Project& project, Tick start, const std::vector<Event>& events) {
    Sequence* sequence = newSequence(project, 0, start, true);
    sequence->start = start;
    sequence->end = start + 1'000'000;
    EventListAppender appender(project, sequence->events);
    for (const Event& event : events)
        appender.append(event);
    insertIntoTrack(project, 0, sequence);
    return sequence;
}

// Controllers 1 and 7, pitch bend and a few notes, positions close together,
// about half of them marked, in position order.
inline std::vector<Event> randomControllerEvents(std::mt19937& random, int count) {
    std::uniform_int_distribution<int> step(0, 40);
    std::uniform_int_distribution<int> value(0, 9);  // few values: repeats are common
    std::uniform_int_distribution<int> kind(0, 9);
    std::bernoulli_distribution mark(0.5);
    std::vector<Event> events;
    Tick position = -100;
    for (int i = 0; i < count; ++i) {
        position += step(random);
        const int k = kind(random);
        Event e = k < 4   ? controller(position, 7, value(random) * 10)
                  : k < 6 ? controller(position, 1, value(random) * 10)
                  : k < 8 ? pitchBend(position, value(random) * 10)
                  : k < 9 ? noteOn(position, 60)
                          : noteOff(position, 60);
        e.marked = mark(random) ? 1 : 0;
        events.push_back(e);
    }
    return events;
}

namespace plain {

inline bool takesPart(const Event& e) {
    return e.marked != 0 && (e.status & 0xF0) > 0x9F;
}

// Reduce as described: the pass over the marked controller-class events,
// then the marked of them deleted and the adjacent-swap sort. Marked notes
// stay; equal values meeting on one grid point keep the point.
inline void reduce(std::vector<Event>& list, int n) {
    std::vector<std::size_t> visited;
    std::vector<bool> repeated;  // marked in step 4, for repeating the value before
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!takesPart(list[i])) continue;
        Event& e = list[i];
        e.position = roundToGrid(e.position, n);
        e.marked = 0;
        bool repeats = false;
        if (!visited.empty()) {
            Event& previous = list[visited.back()];
            if (previous.position == e.position) previous.marked = 1;
            repeats = previous.data2 == e.data2;
            // Equal values on one grid point: the later one takes the place of
            // the earlier and keeps it unless that one was a repeat.
            if (previous.position == e.position && !repeated.back()) repeats = false;
            if (repeats) e.marked = 1;
        }
        visited.push_back(i);
        repeated.push_back(repeats);
    }
    std::vector<Event> kept;
    for (std::size_t i = 0; i < list.size(); ++i) {
        bool doomed = false;
        for (std::size_t v : visited)
            doomed = doomed || (v == i && list[i].marked != 0);
        if (!doomed) kept.push_back(list[i]);
    }
    std::size_t i = 0;
    while (i + 1 < kept.size()) {
        if (kept[i].position > kept[i + 1].position) {
            std::swap(kept[i], kept[i + 1]);
            if (i > 0) --i;
        } else {
            ++i;
        }
    }
    list = kept;
}

// Smooth as described: the marked controller-class events collected in list
// order, each inner one averaged from the original values around it.
inline void smooth(std::vector<Event>& list) {
    std::vector<Event*> run;
    for (Event& e : list)
        if (takesPart(e)) run.push_back(&e);
    std::vector<int> original;
    for (const Event* e : run)
        original.push_back(e->data2);
    for (std::size_t i = 1; i + 1 < run.size(); ++i)
        run[i]->data2 =
            static_cast<std::uint8_t>((original[i - 1] + original[i] + original[i + 1]) / 3);
}

}  // namespace plain

}  // namespace trelvo::test
