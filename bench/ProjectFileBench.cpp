// Speed of saving and loading a large project file.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "files/ProjectFile.h"
#include "model/EventListAppender.h"
#include "model/SequenceCommands.h"
#include "model/SequenceLifecycle.h"
#include "project/Project.h"

namespace trelvo {
namespace {

// Builds a synthetic song in memory and times writing it to a temporary file and reading it back.
// Both benchmarks share the song builder and the path, and loading first writes its own file, so
// either can run alone.
constexpr int kTracks = 128;
// 128 x 15,625 is exactly 2,000,000; with a track count that leaves a remainder, the literal item
// totals below would be too high.
constexpr int kEventsPerTrack = 2'000'000 / kTracks;

// 128 tracks with one sequence each, 2,000,000 events in all.
void fillSong(Project& project) {
    project.trackCount = kTracks;
    for (int track = 0; track < kTracks; ++track) {
        Sequence* s = newSequence(project, track, 0, true);
        // The last event lies at 15,624 * 8 = 124,992, well inside this end of 251,024.
        s->end = kEventsPerTrack * 16 + 1024;
        EventListAppender appender(project, s->events);
        for (int i = 0; i < kEventsPerTrack; ++i) {
            const bool on = i % 2 == 0;
            appender.append(Event{i * 8, static_cast<std::uint8_t>(on ? 0x90 : 0x80),
                                  static_cast<std::uint8_t>(36 + i % 48),
                                  static_cast<std::uint8_t>(on ? 100 : 0), 0});
        }
        insertIntoTrack(project, track, s);
    }
}

std::filesystem::path benchFile() {
    return std::filesystem::temp_directory_path() / "trelvo-bench.trelvo";
}

void BM_SaveProject(benchmark::State& state) {
    Project project;
    fillSong(project);
    for (auto _ : state)
        benchmark::DoNotOptimize(saveProject(project, benchFile()));
    state.SetItemsProcessed(state.iterations() * 2'000'000);
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

void BM_LoadProject(benchmark::State& state) {
    {
        // Scoped so that the source song is destroyed before timing starts.
        Project project;
        fillSong(project);
        saveProject(project, benchFile());
    }
    for (auto _ : state) {
        // Each pass loads into a fresh project, whose construction and destruction are timed too.
        Project project;
        benchmark::DoNotOptimize(loadProject(project, benchFile()));
    }
    state.SetItemsProcessed(state.iterations() * 2'000'000);
    std::filesystem::remove(benchFile());
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trelvo
