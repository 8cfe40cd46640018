// Speed of the program's shell: start-up to the main window with a large
// song (without the title's wait), a position update while playing (the
// cursor lines and position displays only), a full repaint of the main
// window and a redraw of every arrange image with a large song.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "BenchSongs.h"
#include "files/ProjectFile.h"
#include "gui/arrange/ArrangeView.h"
#include "gui/app/MainWindow.h"
#include "gui/app/ProgramShell.h"
#include "project/Project.h"

namespace trelvo::gui {
namespace {

constexpr int kTracks = 128;
constexpr int kEvents = 1'000'000;
constexpr int kEventsPerTrack = kEvents / kTracks;

std::filesystem::path benchFolder() {
    return std::filesystem::temp_directory_path() / "trelvo-shell-bench";
}

// 128 tracks with one sequence each, 1,000,000 events in all.
std::filesystem::path largeSong() {
    const auto file = benchFolder() / "large.trelvo";
    if (std::filesystem::exists(file)) return file;
    std::filesystem::create_directories(benchFolder() / "progdir/System");
    Project project;
    bench::fillTracksWithNotes(project, kTracks, kEventsPerTrack);
    saveProject(project, file);
    return file;
}

ShellOptions optionsFor(std::optional<std::filesystem::path> file) {
    // Without a sound card the built-in synth's message would wait for an
    // answer: it stays off.
    std::filesystem::create_directories(benchFolder() / "progdir/System");
    std::ofstream(benchFolder() / "progdir/System/environment.config") << "soundfont=\n";
    return ShellOptions{ProgramPaths(benchFolder() / "progdir", benchFolder() / "user"),
                        [](std::string_view) -> std::optional<std::string> { return std::nullopt; },
                        std::move(file), "internal", std::chrono::milliseconds(0)};
}

void BM_StartUpToMainWindow(benchmark::State& state) {
    const auto song = largeSong();
    for (auto _ : state) {
        auto shell = std::make_unique<ProgramShell>(optionsFor(song));
        shell->start();
        shell->openMainWindowNow();
        shell->mainWindow()->repaint();
        QCoreApplication::processEvents();
        state.PauseTiming();
        state.counters["tracks"] = shell->project().trackCount;
        shell.reset();
        state.ResumeTiming();
    }
    state.counters["events"] = kEvents;
}
BENCHMARK(BM_StartUpToMainWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

// A shell with its main window at 1920 x 1080.
struct Opened {
    std::unique_ptr<ProgramShell> shell;
    explicit Opened(std::optional<std::filesystem::path> song = std::nullopt)
        : shell(std::make_unique<ProgramShell>(optionsFor(std::move(song)))) {
        shell->start();
        shell->openMainWindowNow();
        shell->mainWindow()->resize(1920, 1080);
        QCoreApplication::processEvents();
    }
};

// What the position signal brings while playing: the loop's pass and the
// repaint of what it changed.
void BM_PositionUpdate(benchmark::State& state) {
    Opened opened;
    Tick position = 0;
    for (auto _ : state) {
        position += 32;
        opened.shell->project().songPosition.store(position);
        opened.shell->servePositionSignal();
        // Paints what the update asked for, and nothing else.
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_PositionUpdate)->Unit(benchmark::kMicrosecond);

void BM_FullRepaint1920x1080(benchmark::State& state) {
    Opened opened;
    MainWindow& window = *opened.shell->mainWindow();
    for (auto _ : state)
        window.repaint();
    state.counters["width"] = window.arrange().width();
    state.counters["height"] = window.arrange().height();
    state.counters["visible"] = window.arrange().isVisible() ? 1 : 0;
}
BENCHMARK(BM_FullRepaint1920x1080)->Unit(benchmark::kMillisecond);

// The large song with every row, header and ruler image painted anew: what
// a load, a zoom or a track height change costs on screen.
void BM_FullRedrawLargeSong1920x1080(benchmark::State& state) {
    Opened opened(largeSong());
    MainWindow& window = *opened.shell->mainWindow();
    for (auto _ : state) {
        window.arrange().redrawArrange(true, true);
        window.repaint();
    }
    state.counters["rows"] = opened.shell->project().view.visibleRows;
}
BENCHMARK(BM_FullRedrawLargeSong1920x1080)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trelvo::gui
