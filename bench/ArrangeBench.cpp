// Repaints of the arrange view on a song of 128 tracks, 20,000 sequences and
// 1,000,000 events at 1920 x 1080: full repaints at the widest and the
// narrowest zoom, a scroll by one beat, and one song-position update during
// playback (the cursor lines and the position displays).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include "gui/arrange/ArrangeView.h"
#include "model/EventListAppender.h"
#include "project/ProjectReset.h"
#include "model/SequenceCommands.h"
#include "model/SequenceLifecycle.h"

namespace {

using trelvo::Event;
using trelvo::Project;
using trelvo::Tick;

constexpr int kTracks = 128;
constexpr int kSequences = 20000;
constexpr int kEventsPerSequence = 50;

// Builds the song on the first call and hands out the same project from then on, so the cost of
// building is paid once and outside the timed loops. It is never deleted. View settings carry over
// from one benchmark to the next, which is why each writes the zoom and left edge it needs before
// making its Fixture.
Project& bigSong() {
    static Project* project = [] {
        auto* p = new Project();
        trelvo::newProject(*p);
        p->trackCount = kTracks;
        for (int t = 0; t < kTracks; ++t) p->track(t).channel = static_cast<std::uint8_t>(t % 16);
        for (int i = 0; i < kSequences; ++i) {
            const int track = i % kTracks;
            // Sequences are dealt out in columns of 128: i = 300 lands on track 44 at 2 * 1280 =
            // 2560. The last event of a sequence is at 48 * 20 + 18 = 978, so neighbours on a
            // track do not overlap.
            const Tick start = (i / kTracks) * 1280;
            trelvo::Sequence* s = trelvo::newSequence(*p, track, start, true);
            trelvo::EventListAppender appender(*p, s->events);
            // Each round adds a note-on and its note-off. The off comes 18 ticks later and the
            // next note 40, so the events are appended in order of position.
            for (int e = 0; e < kEventsPerSequence; e += 2) {
                const Tick at = e * 20;
                const auto key = static_cast<std::uint8_t>(36 + (i + e) % 60);
                appender.append(Event{at, 0x90, key, 100});
                appender.append(Event{at + 18, 0x80, key, 0});
            }
            trelvo::insertIntoTrack(*p, track, s);
        }
        p->view.trackHeight = 32;
        return p;
    }();
    return *project;
}

struct Fixture {
    Fixture() : view(bigSong()) {
        view.resize(1920, 1080);
        view.show();
        // Handles what show() queued, so the first paint is not charged to the first measured
        // round.
        QApplication::processEvents();
    }
    trelvo::gui::ArrangeView view;
};

void fullRepaint(benchmark::State& state, int zoom) {
    Project& project = bigSong();
    project.view.arrangeZoom = static_cast<std::uint16_t>(zoom);
    project.view.arrangeLeftTick = 0;
    Fixture fixture;
    for (auto _ : state) {
        fixture.view.redrawArrange(true, true);
        QApplication::processEvents();  // paints what the redraw asked for
    }
}

void BM_FullRepaintWidestZoom(benchmark::State& state) { fullRepaint(state, 64); }
void BM_FullRepaintNarrowestZoom(benchmark::State& state) { fullRepaint(state, 2); }

void BM_ScrollOneBeat(benchmark::State& state) {
    Project& project = bigSong();
    project.view.arrangeZoom = static_cast<std::uint16_t>(state.range(0));
    project.view.arrangeLeftTick = 0;
    Fixture fixture;
    // Steps 0 to 63 give beats 0 to 63, steps 64 to 127 give 64 down to 1, and step 128 is back at
    // 0, so neighbouring steps are one beat apart even at the turns.
    int step = 0;
    for (auto _ : state) {
        // Back and forth over 64 beats, one beat a step.
        const int beat = (step / 64) % 2 == 0 ? step % 64 : 64 - step % 64;
        ++step;
        fixture.view.scrollBeatsTo(beat);
        QApplication::processEvents();
    }
}

void BM_ScrollOneRow(benchmark::State& state) {
    Project& project = bigSong();
    project.view.arrangeZoom = 32;
    project.view.arrangeLeftTick = 0;
    project.view.firstVisibleTrack = 0;
    Fixture fixture;
    int step = 0;
    for (auto _ : state) {
        // Down and up over 64 rows, one row a step.
        fixture.view.scrollTracksBy((step++ / 64) % 2 == 0 ? 1 : -1);
        QApplication::processEvents();
    }
}

void BM_PositionUpdate(benchmark::State& state) {
    Project& project = bigSong();
    project.view.arrangeZoom = 32;
    project.view.arrangeLeftTick = 0;
    project.view.followSwitch = 0;
    Fixture fixture;
    Tick position = 0;
    for (auto _ : state) {
        // After 512 updates the position reaches 64 * 256 = 16,384 and wraps to 0.
        position = (position + 32) % (64 * 256);  // the player reports every 32 ticks
        project.songPosition = position;
        fixture.view.songPositionChanged();
        QApplication::processEvents();  // paints what the update asked for
    }
}

BENCHMARK(BM_FullRepaintWidestZoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRepaintNarrowestZoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollOneBeat)->Arg(64)->Arg(32)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollOneRow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PositionUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
