// What a recovery copy costs the application thread: the song's project
// file image taken in memory and its fingerprint, handed to the writer's
// thread. The target is under 20 ms for a song of 1,000,000 events.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "files/AutosaveSession.h"
#include "model/EventListAppender.h"
#include "model/SequenceCommands.h"
#include "model/SequenceLifecycle.h"
#include "project/Project.h"

namespace trelvo {
namespace {

constexpr int kTracks = 16;
constexpr int kEvents = 1'000'000;
constexpr int kEventsPerTrack = kEvents / kTracks;

void fillSong(Project& project) {
    project.trackCount = kTracks;
    for (int track = 0; track < kTracks; ++track) {
        Sequence* s = newSequence(project, track, 0, true);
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
