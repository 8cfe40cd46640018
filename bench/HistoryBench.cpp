// The project history on a large song: 128 tracks, 10,000 sequences,
// 1,000,000 events (one sequence of them 1,000 events long). For every
// command: the command alone, the command recorded as a step, the undo and
// the redo of that step, and what the step holds; the SysEx rows on a
// library of 1,024 dumps (8 MB) as well. Prints a table; run by
// hand (bench/run builds it in Release).

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "catalog/Catalog.h"
#include "editing/SequenceQuantize.h"
#include "model/EventList.h"
#include "model/EventListAppender.h"
#include "model/Markers.h"
#include "model/SequenceCommands.h"
#include "model/SequenceLifecycle.h"
#include "model/SequenceSelection.h"
#include "model/SequenceSplitting.h"
#include "model/Tracks.h"
#include "project/HistoryLabels.h"
#include "project/MixerCommands.h"
#include "project/Project.h"
#include "project/ProjectReset.h"
#include "project/StepRecording.h"
#include "sysex/SysExLibrary.h"

namespace trelvo {
namespace {

constexpr int kTracks = 128;
constexpr int kSequences = 10000;
constexpr int kEvents = 1000000;
constexpr int kLongSequence = 1000;  // the events of the first sequence of track 0

using Clock = std::chrono::steady_clock;

// Times a single run, without averaging. The steady clock keeps a change of the system time out of
// the result.
double millisecondsOf(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Sequences of one to two bars, each with note pairs every 64 ticks.
void buildSong(Project& project) {
    newProject(project);
    project.trackCount = kTracks;
    int placed = 0;
    int events = 0;
    // Whole-number division: 999,000 / 9,999 gives 99 events each, so the song really holds 1,000
    // + 9,999 x 99 = 990,901 events, the number printed at the end.
    const int perSequence = (kEvents - kLongSequence) / (kSequences - 1);
    for (int i = 0; i < kSequences; ++i) {
        // Sequences are dealt out across the tracks, one row of 2048 ticks after another: i = 300
        // lands on track 44 at tick 4096. Tracks 0..15 end up with 79 sequences, the others with
        // 78.
        const int track = i % kTracks;
        const Tick start = static_cast<Tick>(i / kTracks) * 2048;
        Sequence* s = newSequence(project, track, start, true);
        s->start = start;
        const int count = i == 0 ? kLongSequence : perSequence;
        s->end = start + std::max<Tick>(2048, static_cast<Tick>(count / 2) * 64 - 64 + 256);
        // For 99 events the line above gives 49 x 64 - 64 + 256 = 3328 ticks. The cap brings that
        // back to 2048, so a sequence ends where the next one on its track starts.
        s->end = std::min<Tick>(s->end, start + 2048);
        EventListAppender appender(project, s->events);
        for (int e = 0; e < count; ++e) {
            // Positions count from the sequence's own start and wrap after 32 pairs: event 64 is
            // at tick 0 again, so even 1,000 events stay inside the 2048 ticks.
            const Tick at = static_cast<Tick>((e / 2) * 64 % 2048 + (e % 2) * 32);
            appender.append({at, static_cast<std::uint8_t>(e % 2 ? 0x80 : 0x90),
                             static_cast<std::uint8_t>(60 + e % 12), 100, 0});
        }
        events += count;
        insertIntoTrack(project, track, s);
        ++placed;
    }
    for (int track = 0; track < kTracks; ++track) resortTrack(project, track);
    // 4 << 30 is 4,294,967,296, too large for a 32-bit int, hence the size_t operand. Limits this
    // high leave room for steps that hold much of the song.
    project.history.setLimits({1000, std::size_t{4} << 30});
    std::printf("%d tracks, %d sequences, %d events\n", kTracks, placed, events);
}

// 16 groups of 64 dumps of 8 KB each: 1,024 messages, 8 MB.
void buildSysExLibrary(Project& project) {
    // 0xF0 and 0xF7 frame a SysEx message, and the filler between them must stay below 0x80 to
    // count as data.
    std::vector<std::uint8_t> dump(8192, 0x11);
    dump.front() = 0xF0;
    dump.back() = 0xF7;
    project.sysex.clearSysExLibrary();
    for (int g = 0; g < 16; ++g) {
        SysExGroup* group = project.sysex.addSysExGroup("Bank " + std::to_string(g));
        for (int m = 0; m < 64; ++m)
            project.sysex.addSysExMessageCopy(*group, "Patch " + std::to_string(m), dump);
    }
    project.sysex.makeFirstGroupCurrent();
}

void markAll(Project& project) {
    for (int track = 0; track < project.trackCount; ++track) markTrackSequences(project, track);
}

// One row of the table. The label, facets and scope go to StepRecording as they are and have to
// fit what run changes. Both functions are called on two separate songs, so they may depend only
// on the project they are given.
struct Command {
    const char* name;
    int label;
    unsigned facets;
    EventScope scope;
    std::function<void(Project&)> prepare;  // marks and positions: not timed
    std::function<void(Project&)> run;
};

// Runs the command on one song for its bare time, then on a second, equal song between capture and
// commit, where the step is then undone and redone.
void measure(const Command& command) {
    double alone = 0;
    {
        // The enclosing block frees this song before the second one is built, so the two are never
        // in memory together.
        Project plain;
        buildSong(plain);
        command.prepare(plain);
        alone = millisecondsOf([&] { command.run(plain); });
    }

    Project project;
    buildSong(project);
    command.prepare(project);
    // Taken after prepare, so that only what the step adds is counted.
    const std::size_t bytesBefore = project.history.bytes();
    // The optional lets the constructor run inside the timed lambda while the recording lives on
    // until the commit.
    std::optional<StepRecording> step;
    const double capture = millisecondsOf(
        [&] { step.emplace(project, command.label, command.facets, command.scope); });
    // Must stay between capture and commit, so that the step spans the change. Its time is already
    // known from the first song.
    command.run(project);
    const double commit = millisecondsOf([&] { step->commit(); });
    const std::size_t stepBytes = project.history.bytes() - bytesBefore;
    // Asked before the undo can change the answer. If there is no step the row says so, but undo
    // and redo are still called and timed.
    const bool hasStep = project.history.canUndo(project);
    const double undo = millisecondsOf([&] { project.history.undo(project); });
    const double redo = millisecondsOf([&] { project.history.redo(project); });
    std::printf("%-36s %9.2f %9.2f %9.2f %9.2f %9.2f %12.1f%s\n", command.name, alone, capture,
                commit, undo, redo, static_cast<double>(stepBytes) / 1024.0,
                hasStep ? "" : "  (no step)");
}

}  // namespace
}  // namespace trelvo

int main() {
    using namespace trelvo;
    const auto marked = [](Project& p) { markAll(p); };
    const auto none = [](Project&) {};
    // The head of track 0 is the sequence with 1,000 events, placed first at tick 0. Clearing the
    // other marks keeps the command to that one.
    const auto firstOfTrack0 = [](Project& p) {
        unmarkAllSequences(p);
        p.track(0).sequences->marked = 1;
        p.activeSequence = p.track(0).sequences;
    };
    // measure() builds new songs for each row, so no row sees another's changes and their order is
    // free.
    const std::vector<Command> commands = {
        {"Delete of all sequences", kLabelDeleteSequences, facet::kSequences, EventScope::None,
         marked, [](Project& p) { deleteMarkedSequences(p); }},
        {"Merge of 10,000 sequences", kLabelMergeSequences, facet::kSequences,
         EventScope::MergeTargets,
         marked, [](Project& p) { mergeMarkedSequences(p); }},
        {"Quantize of 10,000 sequences", kLabelQuantizeSequences, facet::kSequences,
         EventScope::Marked, marked, [](Project& p) { quantizeMarkedSequences(p, 6); }},
        {"Split of 10,000 sequences", kLabelSplitSequences, facet::kSequences, EventScope::Marked,
         [](Project& p) {
             // All 10,000 sequences are marked, though only the 128 of the first row can be split
             // at 1024.
             markAll(p);
             p.editPosition = 1024;
         },
         [](Project& p) {
             // Every sequence starting at 0 lies across 1024: one per track.
             splitMarkedSequences(p, 1024);
         }},
        {"Move of one 1,000-event sequence", kLabelMoveSequences, facet::kSequences,
         EventScope::None, firstOfTrack0, [](Project& p) { moveMarkedSequences(p, 1, 256); }},
        {"Move of all sequences", kLabelMoveSequences, facet::kSequences, EventScope::None, marked,
         [](Project& p) { moveMarkedSequences(p, 0, 1024); }},
        {"Resize start of a 1,000-event seq.", kLabelResizeSequences, facet::kSequences,
         EventScope::Marked, firstOfTrack0, [](Project& p) { resizeMarkedStarts(p, 256); }},
        {"Copy in place of all sequences", kLabelCopySequences, facet::kSequences,
         EventScope::None, marked, [](Project& p) { copyMarkedInPlace(p); }},
        {"Paste of all sequences", kLabelPasteSequences, facet::kSequences, EventScope::None,
         [](Project& p) {
             markAll(p);
             // Copying is preparation, so the row times the paste alone. The paste goes to tick
             // 1,048,576, well past the song's end at 79 x 2048 = 161,792.
             copySequences(p);
         },
         [](Project& p) { pasteSequences(p, 1 << 20); }},
        {"Delete Track 0", kLabelDeleteTrack, facet::kSequences | facet::kMixer, EventScope::None,
         none, [](Project& p) { deleteTrack(p, 0); }},
        {"Mute Track 5", kLabelMuteTracks, facet::kSequences | facet::kMixer, EventScope::None,
         none, [](Project& p) { toggleMute(p, 5); }},
        {"Add tempo marker", kLabelEditMarkers, facet::kSongValues, EventScope::None, none,
         [](Project& p) {
             p.editPosition = 4096;
             // The tempo is set only if createMarker() returned a marker.
             if (Marker* m = createMarker(p, MarkerType::Tempo)) setMarkerTempo(p, *m, 90);
         }},
        {"Volume of a strip", kLabelChangeMixer, facet::kMixer, EventScope::None,
         [](Project& p) { rebuildStrips(p); }, [](Project& p) { setVolume(p, 0, 50); }},
        {"Automation point", kLabelEditAutomation, facet::kAutomation, EventScope::None, none,
         [](Project& p) { p.automation.addAutomationPoint(0, 0, 0, 1024, 64); }},
        {"Rename SysEx Group (8 MB library)", kLabelRenameSysExGroup, facet::kSysEx,
         EventScope::None, buildSysExLibrary,
         [](Project& p) { p.sysex.firstGroup()->name.assign("Renamed"); }},
        {"Delete SysEx Group of 512 KB", kLabelDeleteSysExGroup, facet::kSysEx, EventScope::None,
         buildSysExLibrary, [](Project& p) { p.sysex.removeSysExGroup(p.sysex.firstGroup()); }},
    };
    // The column widths must match those of the rows in measure() and of the last row below.
    std::printf("%-36s %9s %9s %9s %9s %9s %12s\n", "command (times in ms)", "command",
                "capture", "commit", "undo", "redo", "step KB");
    for (const Command& command : commands) measure(command);

    // The editor's net step: a session that moved every note of the
    // 1,000-event sequence by a beat.
    Project project;
    buildSong(project);
    Sequence& edited = *project.track(0).sequences;
    // Has to come before the positions change, since the net step is measured from the state at
    // this point.
    project.history.beginEditorSession(project, edited);
    // Writes the positions directly, without a StepRecording, so it is left to endEditorSession()
    // to record them. Adding the same 256 throughout leaves the order of the events as it was.
    for (EventWalker walk(edited.events); !walk.done(); walk.advance())
        walk.event().position += 256;
    // Read while the session is open, so anything beginEditorSession() added already belongs to
    // the baseline.
    const std::size_t before = project.history.bytes();
    const double end = millisecondsOf([&] { project.history.endEditorSession(project); });
    const double undo = millisecondsOf([&] { project.history.undo(project); });
    const double redo = millisecondsOf([&] { project.history.redo(project); });
    // Command and capture have no time of their own here, so they are printed as text dashes. The
    // size is read after the redo, when the step is applied again.
    std::printf("%-36s %9s %9s %9.2f %9.2f %9.2f %12.1f\n", "Edit Notes (1,000 events)", "-", "-",
                end, undo, redo, static_cast<double>(project.history.bytes() - before) / 1024.0);
    return 0;
}
