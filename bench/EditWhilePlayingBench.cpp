// What editing while the song plays costs: an editor step that works on a
// copy of a 100,000-event list and puts it in place, and the player's pass
// that then moves its cursor onto the new list, beside a pass after no edit.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "BenchSongs.h"
#include "editing/EventListEdit.h"
#include "editing/NoteEditing.h"
#include "midi/AutomationPlayback.h"
#include "midi/PlaySession.h"
#include "model/EventList.h"
#include "model/EventListAppender.h"
#include "model/EventListExchange.h"
#include "model/EventOrder.h"
#include "model/Markers.h"
#include "model/SequenceCommands.h"
#include "model/SequenceLifecycle.h"
#include "model/TimeConversion.h"
#include "platform/clock/FakeClock.h"
#include "project/Project.h"

namespace trelvo {
namespace {

constexpr int kEvents = 100'000;

// 50,000 notes on keys 36..95 a few ticks apart, every fifth one marked
// (10,000 marked notes).
std::vector<Event> song() { return bench::randomNotes(kEvents, 5, 5); }

struct Bench {
    Bench() {
        addDefaultMarkers(project);
        computeTempoTimes(project);
        sequence = newSequence(project, 0, 0, true);
        sequence->end = 1 << 24;
        insertIntoTrack(project, 0, sequence);
        EventListAppender appender(project, sequence->events);
        for (const Event& event : song())
            appender.append(event);
    }

    Project project;
    Sequence* sequence = nullptr;
};

void BM_DragStepOnACopy(benchmark::State& state) {
    Bench bench;
    int direction = 1;
    for (auto _ : state) {
        editEventList(bench.project, *bench.sequence, [direction](Sequence& s) {
            moveMarkedNotes(s, 16 * direction, 0);
            sortEvents(s);
        });
        direction = -direction;
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_DragStepOnACopy)->Unit(benchmark::kMillisecond);

// One pass in the middle of the song, after a new list was put in or not.
void passInTheMiddle(benchmark::State& state, bool edited) {
    Bench bench;
    FakeClock clock(std::chrono::seconds(1));
    PlayerMemory memory;
    AutomationPlayback automation;
    bench.project.songPosition = 300'000;
    PlaySession session(bench.project, memory, automation);
    session.begin(clock.now());
    for (auto _ : state) {
        if (edited) {
            EventBlock* copy = nullptr;
            copyWholeEventList(bench.project, bench.sequence->events, copy);
            releaseEventList(bench.project, putEventList(bench.project, *bench.sequence, copy));
        }
        // Only the pass counts, not the copy before it.
        const auto start = std::chrono::steady_clock::now();
        const PassReport report = session.pass(clock.now());
        benchmark::DoNotOptimize(report);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    session.end(clock.now());
}

void BM_PassAfterNoEdit(benchmark::State& state) {
    passInTheMiddle(state, false);
}
BENCHMARK(BM_PassAfterNoEdit)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PassAfterAnEdit(benchmark::State& state) {
    passInTheMiddle(state, true);
}
BENCHMARK(BM_PassAfterAnEdit)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace trelvo
