// What a recovery copy costs the application thread: the song's project
// file image taken in memory and its fingerprint, handed to the writer's
// thread. The target is under 20 ms for a song of 1,000,000 events.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "BenchSongs.h"
#include "files/AutosaveSession.h"
#include "project/Project.h"

namespace trelvo {
namespace {

constexpr int kTracks = 16;
constexpr int kEvents = 1'000'000;
constexpr int kEventsPerTrack = kEvents / kTracks;

void fillSong(Project& project) { bench::fillTracksWithNotes(project, kTracks, kEventsPerTrack); }

// Every pass changes the song a little, as a user between two copies does,
// so that each takes a copy; the writer writes them meanwhile.
void BM_RecoveryCopyOfAMillionEvents(benchmark::State& state) {
    Project project;
    fillSong(project);
    std::string folder = (std::filesystem::temp_directory_path() / "trelvo-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    {
        AutosaveSession session(std::filesystem::path(folder) / "trelvo");
        int pass = 0;
        for (auto _ : state) {
            project.name.assign("Take " + std::to_string(++pass));
            benchmark::DoNotOptimize(session.takeCopy(project));
        }
        session.endCleanly();
    }
    std::filesystem::remove_all(folder);
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_RecoveryCopyOfAMillionEvents)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trelvo
