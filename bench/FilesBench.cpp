// Standard MIDI File export and import of a large song: 128 tracks holding
// 2,000,000 events in all, and a conductor track with a long tempo map.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "files/SmfExport.h"
#include "files/SmfImport.h"
#include "model/AppendEvent.h"
#include "model/Markers.h"
#include "model/SequenceLifecycle.h"
#include "project/Project.h"
#include "project/ProjectReset.h"

namespace trelvo {
namespace {

constexpr int kTracks = 128;
constexpr int kEvents = 2'000'000;
constexpr int kTempoMarkers = 100'000;

// Notes of a sixteenth with a controller between them, spread over the
// tracks' 16 channels.
void buildSong(Project& project) {
    newProject(project);
    project.trackCount = kTracks;
    for (int t = 0; t < kTracks; ++t) {
        project.track(t).channel = static_cast<std::uint8_t>(t % 16);
        // 2,000,000 / 128 is exactly 15,625 events a track, so nothing is lost in the division.
        for (int i = 0; i < kEvents / kTracks; ++i) {
            const Tick at = (i / 3) * kTicksPerSixteenth;
            const int key = 36 + (i + t) % 60;
            switch (i % 3) {
                case 0:
                    appendEvent(project, t, at, 0x90, static_cast<std::uint8_t>(key), 100);
                    break;
                case 1:
                    appendEvent(project, t, at + 10, 0xB0, 1, static_cast<std::uint8_t>(i % 128));
                    break;
                default:
                    appendEvent(project, t, at + 48, 0x80, static_cast<std::uint8_t>(key), 0);
                    break;
            }
        }
        // The appended events gather in the track's pending sequence. It is put into the track
        // once, after its last event, so each track ends up with one long sequence.
        insertPendingSequence(project, t);
    }
}

class BenchFolder {
public:
    BenchFolder() {
        // mkdtemp writes the name it chose over the six X characters, so it needs a buffer that
        // can be changed.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "trelvo-bench-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~BenchFolder() {
        // With an error code remove_all reports a failure instead of throwing, which a destructor
        // must not do.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would remove the folder while the other object still uses it.
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    std::filesystem::path operator/(const char* name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void BM_ExportSmf(benchmark::State& state) {
    BenchFolder folder;
    Project project;
    buildSong(project);
    const std::filesystem::path file = folder / "song.mid";
    for (auto _ : state)
        benchmark::DoNotOptimize(exportSmf(project, file));
    state.SetItemsProcessed(state.iterations() * kEvents);
    // The size of one exported file, read after the loop; each round writes to the same path.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
}
BENCHMARK(BM_ExportSmf)->Unit(benchmark::kMillisecond);

void BM_ImportSmf(benchmark::State& state) {
    BenchFolder folder;
    const std::filesystem::path file = folder / "song.mid";
    {
        // The source song lives in its own scope, so it is destroyed before the imports are timed.
        Project source;
        buildSong(source);
        exportSmf(source, file);
    }
    // Each import clears what the one before it read.
    Project project;
    for (auto _ : state)
        benchmark::DoNotOptimize(importSmf(project, file));
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_ImportSmf)->Unit(benchmark::kMillisecond);

void BM_ImportTempoMap(benchmark::State& state) {
    BenchFolder folder;
    const std::filesystem::path file = folder / "tempo.mid";
    // Written by hand: adding the markers one by one to a project would
    // take longer than the import.
    std::string events;
    for (int i = 0; i < kTempoMarkers; ++i) {
        // Microseconds per beat: i = 60 means 120 beats a minute and gives 500,000. The largest
        // value, 1,000,000 at 60 beats a minute, fits in the three bytes written below.
        const std::uint32_t microseconds = 60000000u / static_cast<std::uint32_t>(60 + i % 120);
        // The first two bytes are a variable-length delta: 2 * 128 + 0 = 256 ticks, one beat at
        // the 256 ticks a quarter note set in the header. The bytes are listed one by one because
        // a plain string literal would end at the zero.
        events += std::string{'\x82', '\x00', '\xFF', '\x51', '\x03'};  // a beat later
        // The high byte goes first: 500,000 is 0x07A120 and is written as 07 A1 20.
        events += static_cast<char>(microseconds >> 16);
        events += static_cast<char>((microseconds >> 8) & 0xFF);
        events += static_cast<char>(microseconds & 0xFF);
    }
    events += std::string{'\x00', '\xFF', '\x2F', '\x00'};
    // Taken after the end-of-track event is added, since the chunk length includes it: 100,000 * 8
    // + 4 = 800,004 bytes.
    const auto length = static_cast<std::uint32_t>(events.size());
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the first import. The header is given its length of 14 because it contains zero
    // bytes.
    std::ofstream(file, std::ios::binary)
        << std::string("MThd\0\0\0\x06\0\x01\0\x01\x01\0", 14) << "MTrk"
        << static_cast<char>(length >> 24) << static_cast<char>((length >> 16) & 0xFF)
        << static_cast<char>((length >> 8) & 0xFF) << static_cast<char>(length & 0xFF) << events;
    Project project;
    for (auto _ : state)
        benchmark::DoNotOptimize(importSmf(project, file));
    state.SetItemsProcessed(state.iterations() * kTempoMarkers);
}
BENCHMARK(BM_ImportTempoMap)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trelvo
