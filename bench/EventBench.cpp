// Appending to a pending sequence and the order-keeping primitives on large
// lists.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "model/AppendEvent.h"
#include "model/EventList.h"
#include "model/EventOrder.h"
#include "model/Sequence.h"
#include "project/Project.h"

namespace trelvo {
namespace {

constexpr int kAppended = 1'000'000;
constexpr int kListSize = 100'000;

void BM_AppendEventToPendingSequence(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // A new project for each round, so the appends start from the same state. It is held by
        // pointer so that it can be destroyed below while the clock is stopped.
        auto project = std::make_unique<Project>();
        state.ResumeTiming();
        for (int i = 0; i < kAppended; ++i) {
            // Positions rise by one from 1000, so each event belongs behind the one before it.
            const bool stored = appendEvent(*project, 0, 1000 + i, 0x90, 60, 100);
            benchmark::DoNotOptimize(stored);
        }
        state.PauseTiming();
        project.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kAppended);
}
BENCHMARK(BM_AppendEventToPendingSequence)->Unit(benchmark::kMillisecond);

// A sequence in no track holding the given positions, freed with it.
struct BenchSequence {
    Sequence sequence;

    // Writes the events straight into linked blocks, so it needs no project. An empty vector gives
    // a single empty block.
    explicit BenchSequence(const std::vector<Tick>& positions) {
        sequence.events = allocEventBlock();
        EventSlot at{sequence.events, 0};
        for (std::size_t i = 0; i < positions.size(); ++i) {
            at.block->slots[static_cast<std::size_t>(at.slot)] =
                Event{positions[i], 0x90, static_cast<std::uint8_t>(i & 0x7F), 100};
            // A full block gets a successor at once, even if no event is left to store. There is
            // thus an empty slot behind the last event, where a walk over the list ends.
            if (++at.slot < kEventsPerBlock) continue;
            EventBlock* next = allocEventBlock();
            next->previous = at.block;
            at.block->next = next;
            at = {next, 0};
        }
    }
    ~BenchSequence() { freeEventList(sequence.events); }
    // The destructor frees the blocks, so a copy would free the same ones a second time.
    BenchSequence(const BenchSequence&) = delete;
    BenchSequence& operator=(const BenchSequence&) = delete;

    // Rewrites the positions in list order and leaves the other fields with their events. The
    // vector must hold at least as many positions as the list has events, since the index is not
    // checked.
    void setPositions(const std::vector<Tick>& positions) {
        std::size_t i = 0;
        for (EventWalker walk(sequence.events); !walk.done(); walk.advance())
            walk.event().position = positions[i++];
    }
};

// The values 0, 1 and 2 are passed as benchmark arguments and match the numbers in the argument's
// name.
enum Order { Reverse, Random, Sorted };

// The positions are the multiples of 4 from 0 to 399,996, all different, so the sort meets no
// ties. The fixed seed makes the shuffled order repeatable.
std::vector<Tick> positionsIn(Order order) {
    std::vector<Tick> positions(kListSize);
    for (int i = 0; i < kListSize; ++i)
        positions[static_cast<std::size_t>(i)] = i * 4;
    if (order == Reverse) std::reverse(positions.begin(), positions.end());
    if (order == Random) std::shuffle(positions.begin(), positions.end(), std::mt19937(7));
    return positions;
}

void BM_SortEvents(benchmark::State& state) {
    const std::vector<Tick> positions = positionsIn(static_cast<Order>(state.range(0)));
    BenchSequence list(positions);
    for (auto _ : state) {
        state.PauseTiming();
        // The previous round left the list sorted, so the chosen order has to be put back before
        // the clock starts again.
        list.setPositions(positions);
        state.ResumeTiming();
        sortEvents(list.sequence);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kListSize);
}
BENCHMARK(BM_SortEvents)
    ->ArgName("reverse0_random1_sorted2")
    ->Arg(Reverse)
    ->Arg(Random)
    ->Arg(Sorted)
    ->Unit(benchmark::kMicrosecond);

void BM_DeleteHalfMarkedEvents(benchmark::State& state) {
    const std::vector<Tick> positions = positionsIn(Sorted);
    std::unique_ptr<BenchSequence> list;
    for (auto _ : state) {
        state.PauseTiming();
        // Built anew because the deletion shortens the list. The assignment also frees the list of
        // the previous round, which is why it is done while the clock is stopped.
        list = std::make_unique<BenchSequence>(positions);
        std::size_t i = 0;
        // Marks each second event, beginning with the second: 50,000 of the 100,000. Marked and
        // unmarked events alternate, so the deletion has gaps to close all along the list.
        for (EventWalker walk(list->sequence.events); !walk.done(); walk.advance())
            walk.event().marked = (i++ % 2) ? 1 : 0;
        state.ResumeTiming();
        deleteMarkedEvents(list->sequence);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kListSize);
}
BENCHMARK(BM_DeleteHalfMarkedEvents)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace trelvo
