// The mixer and the SysEx manager on the GUI thread (offscreen platform):
// one position signal with 128 strips whose meters move and some of whose
// volumes playback changed, including the repaint it causes; a full
// repaint of the mixer at 1920 x 1080; the SysEx manager's lists rebuilt
// with 1,000 messages in the current group.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "gui/mixer/MixerView.h"
#include "gui/sysex/SysExManager.h"
#include "platform/ui/ScriptedFileRequester.h"
#include "project/Project.h"
#include "project/ProjectReset.h"

namespace {

using trelvo::Project;

constexpr int kStrips = 128;
constexpr int kMessages = 1000;

// 128 tracks, each on a port and channel of its own.
Project& mixedSong() {
    static Project* project = [] {
        auto* p = new Project();
        trelvo::newProject(*p);
        p->trackCount = kStrips;
        for (int t = 0; t < kStrips; ++t) {
            p->track(t).port = static_cast<std::uint8_t>(t / 16);
            p->track(t).channel = static_cast<std::uint8_t>(t % 16);
            p->track(t).name.assign("Track " + std::to_string(t + 1));
        }
        return p;
    }();
    return *project;
}

struct MixerFixture {
    MixerFixture() : view(mixedSong()) {
        view.resize(1920, 1080);
        view.show();
        QApplication::processEvents();
    }
    trelvo::gui::MixerView view;
};

void BM_MixerPositionSignal(benchmark::State& state) {
    Project& project = mixedSong();
    MixerFixture fixture;
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // What the player did since the last signal: notes on every strip,
        // a new volume on every eighth.
        ++step;
        for (int s = 0; s < kStrips; ++s) {
            const trelvo::MixerStrip at = project.mixer.strip(s);
            project.mixer.noteLevel(at.port, at.channel, 40 + (s + step) % 80);
            if (s % 8 == 0) project.mixer.controllerSent(at.port, at.channel, 7, 60 + step % 40);
        }
        state.ResumeTiming();
        fixture.view.updateOnPositionSignal();
        QApplication::processEvents();  // paints what the signal asked for
    }
}

void BM_MixerFullRepaint(benchmark::State& state) {
    MixerFixture fixture;
    for (auto _ : state) {
        fixture.view.redrawMixerStrips();
        QApplication::processEvents();
    }
}

void BM_SysExListsRebuild(benchmark::State& state) {
    static Project project;
    trelvo::newProject(project);
    trelvo::SysExGroup& group = *project.sysex.currentGroup();
    const std::uint8_t dump[] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    for (int i = 0; i < kMessages; ++i)
        project.sysex.addSysExMessageCopy(group, "Dump " + std::to_string(i + 1), dump);
    trelvo::ScriptedFileRequester files;
    trelvo::gui::SysExManager manager(project, files, "");
    manager.resize(600, 700);
    manager.show();
    QApplication::processEvents();
    for (auto _ : state) {
        manager.refreshLists();
        QApplication::processEvents();
    }
}

}  // namespace

BENCHMARK(BM_MixerPositionSignal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixerFullRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SysExListsRebuild)->Unit(benchmark::kMillisecond);
