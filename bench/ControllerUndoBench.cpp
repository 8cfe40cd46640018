/*
 * Times controller operations, editor commands and undo steps on one sequence of 100,000 events.
 * Most benchmarks go through one of two templates that restore the starting state with the clock
 * stopped and then time a single call: operationBench puts back the events and passes the bare
 * sequence, while commandBench also resets the undo history and the reference and passes the
 * project and session. Undo and redo are timed differently, by switching one edited session back
 * and forth. All of them copy from a single generated event list, so their figures are comparable.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "editing/ControllerLanes.h"
#include "editing/ControllerOperations.h"
#include "editing/EditorCommands.h"
#include "editing/EditorSession.h"
#include "model/EventList.h"
#include "model/EventListAppender.h"
#include "model/EventOrder.h"
#include "model/Sequence.h"
#include "model/SequenceCommands.h"
#include "model/SequenceLifecycle.h"
#include "project/Project.h"

namespace trelvo {
namespace {

constexpr int kEvents = 100'000;

// Groups of four events 32 ticks apart: a note-on, a controller 7, a pitch
// bend and the note-off; every other group marked, so half the events are.
std::vector<Event> songEvents() {
    // The fixed seed gives the same values on each run, so figures from different runs compare
    // like with like.
    std::mt19937 random(6);
    std::uniform_int_distribution<int> value(0, 127);
    std::vector<Event> events;
    for (int i = 0; i < kEvents; ++i) {
        const int group = i / 4;
        // Positions rise by 8 from event to event, so the list needs no sorting: i = 5 is in group
        // 1 at 32 + 8 = 40, and the last event is at 24,999 * 32 + 24 = 799,992.
        const Tick at = group * 32 + (i % 4) * 8;
        // The mark depends on the group, so a note-on and its note-off are either both marked or
        // both not.
        const auto marked = static_cast<std::uint16_t>(group % 2 == 0 ? 1 : 0);
        const auto key = static_cast<std::uint8_t>(40 + group % 40);
        switch (i % 4) {
            case 0:
                events.push_back(Event{at, 0x90, key, 100, marked});
                break;
            case 1:
                events.push_back(
                    Event{at, 0xB0, 7, static_cast<std::uint8_t>(value(random)), marked});
                break;
            case 2:
                events.push_back(
                    Event{at, 0xE0, 0, static_cast<std::uint8_t>(value(random)), marked});
                break;
            default:
                events.push_back(Event{at, 0x80, key, 0, marked});
                break;
        }
    }
    return events;
}

const std::vector<Event>& pristine() {
    // Generated on first use and then shared by the benchmarks; refill() copies from it and leaves
    // it unchanged.
    static const std::vector<Event> events = songEvents();
    return events;
}

// Puts the pristine events back into the sequence's list.
void refill(Project& project, Sequence& sequence) {
    // The old blocks are gone after this, so a pointer to one of the former events must not be
    // used again. The new list starts from a fresh block, whatever the timed call left behind.
    freeEventList(sequence.events);
    sequence.events = allocEventBlock();
    EventListAppender appender(project, sequence.events);
    for (const Event& event : pristine())
        appender.append(event);
}

// An editor session on a sequence of the pristine events with the marks
// as made, and a reference in the middle of the list.
struct Editing {
    // Declared before the session, so it is destroyed after it; the session is opened on this
    // project and on a sequence in its track 0.
    Project project;
    Sequence* sequence = nullptr;
    EditorSession session;

    Editing() {
        sequence = newSequence(project, 0, 0, true);
        // 801,024, which lies beyond the last event at 799,992.
        sequence->end = kEvents * 8 + 1024;
        insertIntoTrack(project, 0, sequence);
        session.open(project, *sequence);
    }

    // Back to the pristine list with only its opening step.
    void reset() {
        refill(project, *sequence);
        // The history is emptied after the refill and before the push, so the opening step is made
        // from the pristine events and steps do not pile up from one round to the next.
        session.history().clearUndoHistory();
        session.history().pushUndoStep(project, *sequence, kOpeningStepLabel);
        EventWalker walk(sequence->events);
        // Stops at event 50,000, the note-on of group 12,500 at tick 400,000. The group number is
        // even, so the reference is a marked note.
        for (int i = 0; i < kEvents / 2; ++i)
            walk.advance();
        // Has to follow the refill, which freed the block that the previous reference was in.
        session.reference().set(*sequence, walk.event());
    }
};

// Times one command per round from the same starting state. What the command returns goes to
// DoNotOptimize, so the compiler cannot drop the work as unused.
template <class Run>
void commandBench(benchmark::State& state, Run run) {
    Editing editing;
    for (auto _ : state) {
        state.PauseTiming();
        editing.reset();
        state.ResumeTiming();
        benchmark::DoNotOptimize(run(editing.project, editing.session));
    }
}

// For functions that work on a sequence without a session. The history and the reference are not
// touched between rounds, and the list itself is given to DoNotOptimize because run returns
// nothing.
template <class Run>
void operationBench(benchmark::State& state, Run run) {
    Editing editing;
    for (auto _ : state) {
        state.PauseTiming();
        refill(editing.project, *editing.sequence);
        state.ResumeTiming();
        run(*editing.sequence);
        benchmark::DoNotOptimize(editing.sequence->events);
    }
}

void BM_ReduceControllers(benchmark::State& state) {
    operationBench(state, [](Sequence& s) { reduceControllers(s, 4); });
}
BENCHMARK(BM_ReduceControllers)->Unit(benchmark::kMillisecond);

void BM_SmoothControllers(benchmark::State& state) {
    operationBench(state, [](Sequence& s) { smoothControllers(s); });
}
BENCHMARK(BM_SmoothControllers)->Unit(benchmark::kMillisecond);

void BM_MarkControllerLane(benchmark::State& state) {
    operationBench(state, [](Sequence& s) { markControllerLane(s, 7); });
}
BENCHMARK(BM_MarkControllerLane)->Unit(benchmark::kMillisecond);

// Looks up tick 800,000, 8 ticks past the last event, so the place asked for is at the far end of
// the list.
void BM_FindControllerAtEnd(benchmark::State& state) {
    operationBench(
        state, [](Sequence& s) { benchmark::DoNotOptimize(findControllerAt(kEvents * 8, 7, s)); });
}
BENCHMARK(BM_FindControllerAtEnd)->Unit(benchmark::kMillisecond);

void BM_BuildLaneList(benchmark::State& state) {
    operationBench(state, [](Sequence& s) { benchmark::DoNotOptimize(buildLaneList(s)); });
}
BENCHMARK(BM_BuildLaneList)->Unit(benchmark::kMillisecond);

// The reset leaves the opening step in the history, so the push that is timed comes on top of one
// existing step.
void BM_PushUndoStep(benchmark::State& state) {
    commandBench(state, [](Project& p, EditorSession& e) {
        return e.history().pushUndoStep(p, *e.sequence(), 240);
    });
}
BENCHMARK(BM_PushUndoStep)->Unit(benchmark::kMillisecond);

// Undo and redo between the pristine list and one with the marked events
// deleted.
void undoRedoBench(benchmark::State& state, bool undo) {
    // The session is reset once, before the loop. Each round then pairs an undo with a redo and
    // times one of the two, so it ends in the state it began in: the list with its marked events
    // deleted.
    Editing editing;
    editing.reset();
    deleteCommand(editing.project, editing.session, DeleteTrigger::Menu);
    for (auto _ : state) {
        if (!undo) {
            // The undo is off the clock and gives the timed redo something to bring back.
            state.PauseTiming();
            undoCommand(editing.project, editing.session);
            state.ResumeTiming();
            benchmark::DoNotOptimize(redoCommand(editing.project, editing.session));
        } else {
            benchmark::DoNotOptimize(undoCommand(editing.project, editing.session));
            // The redo is off the clock and deletes the events again for the next undo.
            state.PauseTiming();
            redoCommand(editing.project, editing.session);
            state.ResumeTiming();
        }
    }
}

void BM_UndoCommand(benchmark::State& state) {
    undoRedoBench(state, true);
}
BENCHMARK(BM_UndoCommand)->Unit(benchmark::kMillisecond);

void BM_RedoCommand(benchmark::State& state) {
    undoRedoBench(state, false);
}
BENCHMARK(BM_RedoCommand)->Unit(benchmark::kMillisecond);

// Needs the full reset in each round: after one delete there would be no marked events left to
// measure.
void BM_DeleteCommand(benchmark::State& state) {
    commandBench(state, [](Project& p, EditorSession& e) {
        return deleteCommand(p, e, DeleteTrigger::Key);
    });
}
BENCHMARK(BM_DeleteCommand)->Unit(benchmark::kMillisecond);

void BM_ReduceCommand(benchmark::State& state) {
    commandBench(state, [](Project& p, EditorSession& e) { return reduceCommand(p, e, 4); });
}
BENCHMARK(BM_ReduceCommand)->Unit(benchmark::kMillisecond);

void BM_SmoothCommand(benchmark::State& state) {
    commandBench(state, [](Project& p, EditorSession& e) { return smoothCommand(p, e); });
}
BENCHMARK(BM_SmoothCommand)->Unit(benchmark::kMillisecond);

void BM_CompressorCommand(benchmark::State& state) {
    commandBench(state, [](Project& p, EditorSession& e) {
        return compressorCommand(p, e, CompressorSettings{64, 2, 10});
    });
}
BENCHMARK(BM_CompressorCommand)->Unit(benchmark::kMillisecond);

void BM_QuantizeCommand(benchmark::State& state) {
    const auto mode = static_cast<QuantizeMode>(state.range(0));
    commandBench(state,
                 [mode](Project& p, EditorSession& e) { return quantizeCommand(p, e, mode, 7); });
}
// Runs once for each of the values 0, 1 and 2, which the benchmark casts to a QuantizeMode.
BENCHMARK(BM_QuantizeCommand)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_RepairNotesCommand(benchmark::State& state) {
    commandBench(state, [](Project& p, EditorSession& e) { return repairNotesCommand(p, e); });
}
BENCHMARK(BM_RepairNotesCommand)->Unit(benchmark::kMillisecond);

void BM_MarkNotesCommand(benchmark::State& state) {
    commandBench(state, [](Project& p, EditorSession& e) {
        return markNotesCommand(p, e, MarkRule::HigherAndSame);
    });
}
BENCHMARK(BM_MarkNotesCommand)->Unit(benchmark::kMillisecond);

void BM_MarkLaneCommand(benchmark::State& state) {
    commandBench(state, [](Project&, EditorSession& e) { return markLaneCommand(e, 0); });
}
BENCHMARK(BM_MarkLaneCommand)->Unit(benchmark::kMillisecond);

// No event is moved beforehand, so the figure is for recording the edit on the list as reset()
// left it, without the cost of a move.
void BM_RecordMoveNotes(benchmark::State& state) {
    commandBench(state, [](Project& p, EditorSession& e) {
        return recordEditCommand(p, e, 240, EventChange::Reordered);
    });
}
BENCHMARK(BM_RecordMoveNotes)->Unit(benchmark::kMillisecond);

// Opens the same session again in each round. The loop is written out here because open() is
// itself the call to be timed, with the refill kept off the clock.
void BM_OpenSession(benchmark::State& state) {
    Editing editing;
    for (auto _ : state) {
        state.PauseTiming();
        refill(editing.project, *editing.sequence);
        state.ResumeTiming();
        editing.session.open(editing.project, *editing.sequence);
    }
}
BENCHMARK(BM_OpenSession)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace trelvo
