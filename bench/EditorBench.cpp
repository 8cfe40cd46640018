// The editor window's costs at 1920 x 1080 on a sequence of 100,000 notes
// (and one of 100,000 controller events): a full repaint of the piano face
// at the widest and the narrowest zoom and of the controller face, one drag
// step moving 10,000 marked notes with its repaint, and opening the editor
// on the sequence (its undo copy, its lanes, its placing and first paint).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>

#include "editing/EditorSession.h"
#include "gui/editor/EditorView.h"
#include "model/EventList.h"
#include "model/EventListAppender.h"
#include "model/SequenceCommands.h"
#include "model/SequenceLifecycle.h"
#include "model/Sequence.h"
#include "project/Project.h"
#include "project/ProjectReset.h"

namespace {

using trelvo::Event;
using trelvo::EditorRedraw;
using trelvo::Project;
using trelvo::Sequence;
using trelvo::Tick;

constexpr int kNotes = 100000;
constexpr int kControllers = 100000;
constexpr int kMarked = 10000;

struct Song {
    Song() {
        trelvo::newProject(project);
        project.trackCount = 2;
        notes = trelvo::newSequence(project, 0, 0, true);
        {
            trelvo::EventListAppender appender(project, notes->events);
            // A note every 16 ticks, 48 long, over five octaves: note-ons
            // and note-offs interleave as a dense take does.
            std::vector<Event> offs;
            for (int i = 0; i < kNotes; ++i) {
                const Tick at = Tick{i} * 16;
                while (!offs.empty() && offs.front().position <= at) {
                    appender.append(offs.front());
                    offs.erase(offs.begin());
                }
                const auto key = static_cast<std::uint8_t>(36 + (i * 7) % 60);
                appender.append(Event{at, 0x90, key, static_cast<std::uint8_t>(40 + i % 80)});
                offs.push_back(Event{at + 48, 0x80, key, 0});
            }
            for (const Event& off : offs) appender.append(off);
        }
        notes->end = Tick{kNotes} * 16 + 1024;
        trelvo::insertIntoTrack(project, 0, notes);
        controllers = trelvo::newSequence(project, 1, 0, true);
        {
            trelvo::EventListAppender appender(project, controllers->events);
            for (int i = 0; i < kControllers; ++i) {
                const auto number = static_cast<std::uint8_t>(i % 4 == 0 ? 1 : i % 4 == 1 ? 7 : i % 4 == 2 ? 10 : 11);
                appender.append(Event{Tick{i} * 4, 0xB0, number, static_cast<std::uint8_t>(i % 128)});
            }
        }
        controllers->end = Tick{kControllers} * 4 + 1024;
        trelvo::insertIntoTrack(project, 1, controllers);
        project.songLength = 4000;
    }
    Project project;
    Sequence* notes = nullptr;
    Sequence* controllers = nullptr;
};

Song& song() {
    static Song* s = new Song();
    return *s;
}

struct Window {
    explicit Window(Sequence& sequence) {
        session.open(song().project, sequence);
        view.resize(1920, 1080);
        view.show();
        view.showSequence(0);
        QApplication::processEvents();
    }
    trelvo::EditorSession session;
    trelvo::gui::EditorView view{song().project, session};
};

void place(int zoom, int mode) {
    trelvo::EditorViewState& v = song().project.editorView;
    v.editorMode = static_cast<std::int8_t>(mode);
    v.zoom = static_cast<std::uint16_t>(zoom);
    v.leftTick = 160000;
    v.rowHeight = 12;
    v.lowestWhiteKey = 21;
    v.firstLane = 0;
}

void pianoRepaint(benchmark::State& state, int zoom) {
    place(zoom, 0);
    Window window(*song().notes);
    place(zoom, 0);
    for (auto _ : state) {
        window.view.redraw(EditorRedraw::Events);
        window.view.repaint();
    }
}

void BM_PianoRepaintWidestZoom(benchmark::State& state) { pianoRepaint(state, 32); }
void BM_PianoRepaintNarrowestZoom(benchmark::State& state) { pianoRepaint(state, 2); }

void BM_ControllerRepaint(benchmark::State& state) {
    place(static_cast<int>(state.range(0)), 1);
    Window window(*song().controllers);
    place(static_cast<int>(state.range(0)), 1);
    song().project.editorView.laneHeight = 60;
    for (auto _ : state) {
        window.view.redraw(EditorRedraw::Events);
        window.view.repaint();
    }
}

// A press on a marked note, then one sixteenth to the right and back per
// step, each with the repaint it causes.
void BM_DragStepTenThousandMarkedNotes(benchmark::State& state) {
    place(8, 0);
    Window window(*song().notes);
    place(8, 0);
    int marked = 0;
    for (trelvo::EventWalker walk(song().notes->events); !walk.done(); walk.advance()) {
        Event& e = walk.event();
        // The 10,000 notes from tick 150,000 on, with their note-offs.
        const bool inRange = e.position >= 150000 && marked < kMarked * 2;
        e.marked = inRange ? 1 : 0;
        if (inRange) ++marked;
    }
    // The marked note at 160,000 lies at x 72, key 36 + (10000 * 7) % 60 = 76.
    trelvo::gui::EditorLayout layout = window.view.layout();
    int top = 0, bottom = 0;
    layout.keyBar(36 + (10000 * 7) % 60, top, bottom);
    const QPoint at(74, (top + bottom) / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, window.view.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::ShiftModifier);
    QCoreApplication::sendEvent(&window.view, &press);
    int step = 0;
    for (auto _ : state) {
        const QPoint to = at + QPoint((step++ % 2 == 0) ? 8 : 0, 0);
        QMouseEvent move(QEvent::MouseMove, to, window.view.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&window.view, &move);
        window.view.repaint();
    }
    QMouseEvent release(QEvent::MouseButtonRelease, at, window.view.mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(&window.view, &release);
}

void BM_OpenEditor(benchmark::State& state) {
    place(8, 0);
    trelvo::EditorSession session;
    trelvo::gui::EditorView view{song().project, session};
    view.resize(1920, 1080);
    view.show();
    for (auto _ : state) {
        session.open(song().project, *song().notes);
        view.showSequence(160000);
        view.repaint();
    }
}

BENCHMARK(BM_PianoRepaintWidestZoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PianoRepaintNarrowestZoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ControllerRepaint)->Arg(32)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragStepTenThousandMarkedNotes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenEditor)->Unit(benchmark::kMillisecond);

}  // namespace
