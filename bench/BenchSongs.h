#pragma once

// Songs the benchmarks measure on, made the same way wherever two of them
// should compare.

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "model/EventListAppender.h"
#include "model/SequenceCommands.h"
#include "model/SequenceLifecycle.h"
#include "project/Project.h"

namespace trelvo::bench {

// `tracks` tracks with one sequence each from tick 0: note-ons and
// note-offs taking turns every 8 ticks on keys 36..83.
inline void fillTracksWithNotes(Project& project, int tracks, int eventsPerTrack) {
    project.trackCount = static_cast<std::uint8_t>(tracks);
    for (int track = 0; track < tracks; ++track) {
        Sequence* s = newSequence(project, track, 0, true);
        s->end = eventsPerTrack * 16 + 1024;
        EventListAppender appender(project, s->events);
        for (int i = 0; i < eventsPerTrack; ++i) {
            const bool on = i % 2 == 0;
            appender.append(Event{i * 8, static_cast<std::uint8_t>(on ? 0x90 : 0x80),
                                  static_cast<std::uint8_t>(36 + i % 48),
                                  static_cast<std::uint8_t>(on ? 100 : 0), 0});
        }
        insertIntoTrack(project, track, s);
    }
}

// events / 2 notes of two to eight sixteenths on keys 36..95, a new one
// every few ticks (about 27 sound at a time, so notes of one key often
// overlap), every `markEvery`th one marked, in time order.
inline std::vector<Event> randomNotes(int events, unsigned seed, int markEvery) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> key(36, 95);
    std::uniform_int_distribution<int> length(128, 512);
    std::uniform_int_distribution<int> gap(0, 24);
    std::vector<Event> notes;
    Tick at = 0;
    for (int i = 0; i < events / 2; ++i) {
        at += gap(random);
        const auto k = static_cast<std::uint8_t>(key(random));
        const std::uint16_t mark = i % markEvery == 0 ? 1 : 0;
        notes.push_back(Event{at, 0x90, k, 100, mark});
        notes.push_back(Event{at + length(random), 0x80, k, 0, mark});
    }
    std::stable_sort(notes.begin(), notes.end(),
                     [](const Event& a, const Event& b) { return a.position < b.position; });
    return notes;
}

}  // namespace trelvo::bench
