// Time conversions over long tempo maps, with the index and with the walk
// that it replaces, and sorting the marker list.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "model/Markers.h"
#include "model/TimeConversion.h"
#include "project/Project.h"

namespace trelvo {
namespace {

constexpr int kQueries = 1024;

// `count` tempo markers a beat apart, each followed by a text marker, so the
// walk also steps over other types as it would in a real song.
void buildTempoMap(Project& project, int count) {
    for (int i = 0; i < count; ++i) {
        const auto position = static_cast<std::uint32_t>(i) * 256;
        addMarker(project, MarkerType::Tempo, position, static_cast<std::uint16_t>(60 + i % 120),
                  0);
        addMarker(project, MarkerType::Text, position, 0, 0);
    }
    computeTempoTimes(project);
}

std::vector<Tick> randomTicks(int count) {
    std::mt19937 random(1);
    std::vector<Tick> ticks(kQueries);
    for (Tick& t : ticks)
        t = static_cast<Tick>(random() % (static_cast<std::uint32_t>(count) * 256 + 256));
    return ticks;
}

void tickToTimeOver(benchmark::State& state, bool indexed) {
    Project project;
    const int count = static_cast<int>(state.range(0));
    buildTempoMap(project, count);
    if (!indexed) project.markers.touch();  // out of date: every conversion walks
    const std::vector<Tick> ticks = randomTicks(count);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tickToTime(project, ticks[i++ % kQueries]));
    }
    state.SetItemsProcessed(state.iterations());
}

void timeToTickOver(benchmark::State& state, bool indexed) {
    Project project;
    const int count = static_cast<int>(state.range(0));
    buildTempoMap(project, count);
    std::vector<SongTime> times;
    for (Tick t : randomTicks(count))
        times.push_back(tickToTime(project, t));
    if (!indexed) project.markers.touch();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(timeToTick(project, times[i++ % kQueries]));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_TickToTimeIndexed(benchmark::State& state) {
    tickToTimeOver(state, true);
}
void BM_TickToTimeWalk(benchmark::State& state) {
    tickToTimeOver(state, false);
}
void BM_TimeToTickIndexed(benchmark::State& state) {
    timeToTickOver(state, true);
}
void BM_TimeToTickWalk(benchmark::State& state) {
    timeToTickOver(state, false);
}
BENCHMARK(BM_TickToTimeIndexed)->Arg(10)->Arg(1000);
BENCHMARK(BM_TickToTimeWalk)->Arg(10)->Arg(1000);
BENCHMARK(BM_TimeToTickIndexed)->Arg(10)->Arg(1000);
BENCHMARK(BM_TimeToTickWalk)->Arg(10)->Arg(1000);

// Recomputing the times (and the index) after an edit of a long map.
void BM_ComputeTempoTimes(benchmark::State& state) {
    Project project;
    buildTempoMap(project, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        project.markers.touch();
        computeTempoTimes(project);
    }
}
BENCHMARK(BM_ComputeTempoTimes)->Arg(1000);

// Each round gives the markers new positions (in order, or shuffled with many
// ties) and sorts; the reassignment is a linear part of the figure.
void sortMarkersOf(benchmark::State& state, bool shuffled) {
    Project project;
    const auto count = static_cast<std::uint32_t>(state.range(0));
    std::vector<std::uint32_t> positions(count);
    for (std::uint32_t i = 0; i < count; ++i)
        positions[i] = i / 4 * 256;
    if (shuffled) std::shuffle(positions.begin(), positions.end(), std::mt19937(2));
    for (std::uint32_t i = 0; i < count; ++i)
        addMarker(project, MarkerType::Text, 0, 0, 0);
    for (auto _ : state) {
        std::size_t i = 0;
        for (Marker* m = project.markers.head(); m != nullptr; m = m->next)
            m->position = positions[i++];
        sortMarkers(project);
        benchmark::DoNotOptimize(project.markers.head());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_SortMarkersInOrder(benchmark::State& state) {
    sortMarkersOf(state, false);
}
void BM_SortMarkersShuffled(benchmark::State& state) {
    sortMarkersOf(state, true);
}
BENCHMARK(BM_SortMarkersInOrder)->Arg(1000)->Arg(10000);
BENCHMARK(BM_SortMarkersShuffled)->Arg(1000)->Arg(10000);

// Loading: every marker is added after all that lie at or before it.
void BM_AddMarkersInOrder(benchmark::State& state) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    Project project;
    for (auto _ : state) {
        freeMarkers(project);
        for (std::uint32_t i = 0; i < count; ++i)
            addMarker(project, MarkerType::Text, i * 256, 0, 0);
        benchmark::DoNotOptimize(project.markers.head());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_AddMarkersInOrder)->Arg(1000);

}  // namespace
}  // namespace trelvo
