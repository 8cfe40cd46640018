// A position update while playing: the player's position signal comes every
// 32 ticks and the displays show the new time and bar. Measured from the
// update to the pixels in the window's backing store (offscreen). Target:
// under 1 ms.

#include <benchmark/benchmark.h>

#include <QApplication>

#include "gui/widgets/PositionDisplays.h"
#include "model/Markers.h"
#include "project/Project.h"
#include "model/TimeConversion.h"

using namespace trelvo;

namespace {

// A song with a tempo change every bar, so the time conversion has a long
// tempo map to walk.
void addTempoChanges(Project& project, int count) {
    for (int i = 1; i <= count; ++i)
        addMarker(project, MarkerType::Tempo, static_cast<std::uint32_t>(i) * 1024,
                  static_cast<std::uint16_t>(80 + i % 100), 0);
    computeTempoTimes(project);
}

void BM_PositionUpdate(benchmark::State& state) {
    Project project;
    addDefaultMarkers(project);
    addTempoChanges(project, static_cast<int>(state.range(0)));
    gui::PositionDisplays displays(project);
    displays.show();
    QCoreApplication::processEvents();
    Tick position = 0;
    for (auto _ : state) {
        position += 32;
        project.songPosition.store(position);
        displays.refreshPosition();
        QCoreApplication::processEvents();  // the paint of the changed rows
    }
    benchmark::DoNotOptimize(displays.barText());
}
BENCHMARK(BM_PositionUpdate)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
