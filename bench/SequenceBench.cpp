/*
 * Times resortTrack() on one track whose sequences start out reversed, shuffled or already in
 * order. Each run creates its sequences once, then relinks them into the same starting order
 * before every pass, with the timer paused, so that each pass sorts the same input. From the first
 * linking on, the project's track list is what holds the sequences, while the vector only
 * remembers their order.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "model/Sequence.h"
#include "model/SequenceLifecycle.h"
#include "platform/memory/Allocation.h"
#include "project/Project.h"

namespace trelvo {
namespace {

enum class Order { Reverse, Random, Sorted };

// Sequences one beat long at distinct beats, in the list order asked for;
// every start appears once, so random order has no runs to speak of.
std::vector<Sequence*> makeSequences(int count, Order order) {
    std::vector<Tick> beats(static_cast<std::size_t>(count));
    std::iota(beats.begin(), beats.end(), 0);
    if (order == Order::Reverse) std::reverse(beats.begin(), beats.end());
    // The seed is fixed, so repeated runs of one build sort the same shuffle.
    if (order == Order::Random) std::shuffle(beats.begin(), beats.end(), std::mt19937(42));
    std::vector<Sequence*> sequences;
    for (Tick beat : beats) {
        // release() leaves the sequence without an owner until linkInOrder() hangs it on the
        // project.
        Sequence* s = tryCreate<Sequence>().release();
        s->start = beat * kTicksPerBeat;
        s->end = s->start + kTicksPerBeat;
        s->track = 0;
        sequences.push_back(s);
    }
    return sequences;
}

void linkInOrder(Project& project, const std::vector<Sequence*>& sequences) {
    // `link` is the address of the pointer to fill next, so the list head needs no special case
    // and an empty vector gives an empty list.
    Sequence** link = &project.track(0).sequences;
    for (Sequence* s : sequences) {
        *link = s;
        link = &s->next;
    }
    *link = nullptr;
}

void resortTrackBench(benchmark::State& state, Order order) {
    Project project;  // owns the sequences once linked, and frees them
    const std::vector<Sequence*> sequences = makeSequences(static_cast<int>(state.range(0)), order);
    for (auto _ : state) {
        state.PauseTiming();
        // The previous pass left the list sorted; without relinking, all passes but the first
        // would time the sorted case.
        linkInOrder(project, sequences);
        state.ResumeTiming();
        resortTrack(project, 0);
        benchmark::DoNotOptimize(project.track(0).sequences);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ResortTrackReverse(benchmark::State& state) {
    resortTrackBench(state, Order::Reverse);
}
void BM_ResortTrackRandom(benchmark::State& state) {
    resortTrackBench(state, Order::Random);
}
void BM_ResortTrackSorted(benchmark::State& state) {
    resortTrackBench(state, Order::Sorted);
}

BENCHMARK(BM_ResortTrackReverse)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResortTrackRandom)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResortTrackSorted)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace trelvo
