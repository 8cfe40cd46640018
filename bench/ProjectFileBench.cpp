// Speed of saving and loading a large project file.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "BenchSongs.h"
#include "files/ProjectFile.h"
#include "project/Project.h"

namespace trelvo {
namespace {

constexpr int kTracks = 128;
// Divides evenly: 2,000,000 / 128 = 15,625, so the literal 2'000'000 in the item counts matches
// the song exactly.
constexpr int kEventsPerTrack = 2'000'000 / kTracks;

// 128 tracks with one sequence each, 2,000,000 events in all.
void fillSong(Project& project) { bench::fillTracksWithNotes(project, kTracks, kEventsPerTrack); }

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
        // The block ends this project's life before timing starts, so the source song is not held
        // in memory while loads are measured.
        Project project;
        fillSong(project);
        saveProject(project, benchFile());
    }
    for (auto _ : state) {
        // A fresh project for each load; building and destroying it falls inside the measured
        // time.
        Project project;
        benchmark::DoNotOptimize(loadProject(project, benchFile()));
    }
    state.SetItemsProcessed(state.iterations() * 2'000'000);
    // The library may call this function several times while settling the iteration count; each
    // call writes its own file first, so removing it here is fine.
    std::filesystem::remove(benchFile());
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trelvo
