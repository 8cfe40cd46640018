// The editor's note operations on a sequence of 100,000 events with half of
// them marked: each must stay far below what a user notices.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "BenchSongs.h"
#include "editing/NoteEditing.h"
#include "editing/NoteHitTest.h"
#include "editing/NoteMarking.h"
#include "editing/NoteQuantize.h"
#include "editing/NoteRepair.h"
#include "editing/VelocityCompressor.h"
#include "model/EventList.h"
#include "model/EventListAppender.h"
#include "model/EventOrder.h"
#include "model/SequenceCommands.h"
#include "model/SequenceLifecycle.h"
#include "project/Project.h"

namespace trelvo {
namespace {

// Two events make one note, so randomNotes() returns 50,000 note-ons and 50,000 note-offs. The
// same count turns passes into events per second.
constexpr int kEvents = 100'000;

// 50,000 notes of two to eight sixteenths on keys 36..95, a new one every
// few ticks, every other note marked. About 27 notes sound at a time, so
// notes of one key often overlap and repairing has work to do.
std::vector<Event> song() { return bench::randomNotes(kEvents, 3, 2); }

// A project whose first track holds one sequence with the song's events;
// refill() puts them back before each run.
class Bench {
public:
    // The sequence has to exist and sit in its track before refill(), which writes straight into
    // its event list.
    Bench() : events_(song()) {
        sequence_ = newSequence(project_, 0, 0, true);
        // The song spans at most 50,000 x 24 + 512 = 1,200,512 ticks, so an end at 16,777,216 lies
        // past all its events.
        sequence_->end = 1 << 24;
        insertIntoTrack(project_, 0, sequence_);
        refill();
    }

    // Keeps the first block and rebuilds the list from there. An operation may have moved,
    // re-marked or added events, so none of the old contents may survive.
    void refill() {
        freeEventList(sequence_->events->next);
        // The blocks behind the first are freed by now, and this link would still point at them.
        sequence_->events->next = nullptr;
        sequence_->events->slots[0] = Event{};
        EventListAppender appender(project_, sequence_->events);
        for (const Event& event : events_)
            appender.append(event);
    }

    Project& project() { return project_; }
    Sequence& sequence() { return *sequence_; }

private:
    Project project_;
    std::vector<Event> events_;
    Sequence* sequence_ = nullptr;
};

// Gives each pass the same starting list. Otherwise a second quantize would meet notes it had
// already moved, and duplicating would work on an ever longer list.
template <class Operation>
void runOnFreshList(benchmark::State& state, Operation operation) {
    auto bench = std::make_unique<Bench>();
    for (auto _ : state) {
        // Putting back 100,000 events is setup and would otherwise count as part of the operation.
        state.PauseTiming();
        bench->refill();
        state.ResumeTiming();
        operation(*bench);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}

void BM_DuplicateMarkedEvents(benchmark::State& state) {
    runOnFreshList(state, [](Bench& b) { duplicateMarkedEvents(b.project(), b.sequence()); });
}
BENCHMARK(BM_DuplicateMarkedEvents)->Unit(benchmark::kMillisecond);

void BM_MoveMarkedNotes(benchmark::State& state) {
    runOnFreshList(state, [](Bench& b) { moveMarkedNotes(b.sequence(), 64, 2); });
}
BENCHMARK(BM_MoveMarkedNotes)->Unit(benchmark::kMillisecond);

// Notes start 12 ticks apart on average, so a shift by 300 carries a marked note past about 25
// later starts and gives the sort real work.
void BM_MoveMarkedNotesAndSort(benchmark::State& state) {
    runOnFreshList(state, [](Bench& b) {
        moveMarkedNotes(b.sequence(), 300, 2);
        sortEvents(b.sequence());
    });
}
BENCHMARK(BM_MoveMarkedNotesAndSort)->Unit(benchmark::kMillisecond);

// The shortest notes last 128 ticks, so taking 100 off still leaves them 28.
void BM_ResizeMarkedNotes(benchmark::State& state) {
    runOnFreshList(state, [](Bench& b) { resizeMarkedNotes(b.sequence(), -100); });
}
BENCHMARK(BM_ResizeMarkedNotes)->Unit(benchmark::kMillisecond);

void BM_QuantizeNotes(benchmark::State& state) {
    const auto mode = static_cast<QuantizeMode>(state.range(0));
    const bool triplet = state.range(1) != 0;
    runOnFreshList(state, [&](Bench& b) { quantizeNotes(b.sequence(), 6, mode, triplet); });
}
BENCHMARK(BM_QuantizeNotes)
    ->ArgNames({"starts0_ends1_nearer2", "triplet"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_CompressValues(benchmark::State& state) {
    runOnFreshList(state, [](Bench& b) { compressValues(b.sequence(), 64, 2, 10); });
}
BENCHMARK(BM_CompressValues)->Unit(benchmark::kMillisecond);

void BM_RepairNotes(benchmark::State& state) {
    runOnFreshList(state, [](Bench& b) { repairNotes(b.project(), b.sequence()); });
}
BENCHMARK(BM_RepairNotes)->Unit(benchmark::kMillisecond);

void BM_MarkNotesByRule(benchmark::State& state) {
    runOnFreshList(state,
                   [](Bench& b) { markNotesByRule(b.sequence(), MarkRule::HigherAndSame, 60); });
}
BENCHMARK(BM_MarkNotesByRule)->Unit(benchmark::kMillisecond);

// The range ends at 4,194,304, beyond the song, so only the key bounds leave notes out: keys
// 36..39 and 81..95.
void BM_ToggleMarksInRectangle(benchmark::State& state) {
    runOnFreshList(state,
                   [](Bench& b) { toggleMarksInRectangle(b.sequence(), 40, 80, 0, 1 << 22); });
}
BENCHMARK(BM_ToggleMarksInRectangle)->Unit(benchmark::kMillisecond);

// The position lies beyond the last possible event at 1,200,512, so no note is there to be found.
// The list is the one the constructor filled, with no refill between passes.
void BM_FindNoteAtTheEnd(benchmark::State& state) {
    Bench bench;
    for (auto _ : state) {
        const NoteHit hit = findNoteAt(1 << 22, 60, bench.sequence());
        benchmark::DoNotOptimize(hit);
    }
}
BENCHMARK(BM_FindNoteAtTheEnd)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trelvo
