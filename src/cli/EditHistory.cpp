/*
 * Maps the names of script commands that change the song to the way they are recorded in the
 * project history. When a command is about to run, runRecorded looks it up here; on a match it
 * opens a StepRecording with the entry's label, facets and scope and keeps it open around the
 * command. The table is constant, so a lookup depends on the name alone.
 */
#include "cli/EditHistory.h"

#include "project/HistoryLabels.h"
#include "project/StepRecording.h"

namespace trelvo::cli {

namespace {

using S = EventScope;
// Bit masks of project parts. An entry joins them with | when its command reaches several, as
// track-set does with kTracks | kValues.
constexpr unsigned kSequences = facet::kSequences;
constexpr unsigned kValues = facet::kSongValues;
// A track's port and channel choose its mixer strip; its deletion takes
// automation lanes along.
constexpr unsigned kTracks = facet::kSequences | facet::kMixer;
constexpr unsigned kCurves = facet::kAutomation;

// The names must equal those in the command table exactly, since a misspelt one would leave its
// command unrecorded with no error. Undo and redo have no entry, so no new step is open while they
// move through the history. The note and controller commands are absent too, as they record
// through the editor session. A command that comes to change a further part of the project needs
// that facet added here.
constexpr EditHistoryEntry kEntries[] = {
    // Opening an alias may make it real first.
    {"open", kLabelAliasToReal, kSequences, S::None},
    {"paste", kLabelPasteSequences, kSequences, S::None},
    {"delete", kLabelDeleteSequences, kSequences, S::None},
    {"split", kLabelSplitSequences, kSequences, S::Marked},
    {"subdivide", kLabelSubdivideSequence, kSequences, S::ActiveTrack},
    {"merge", kLabelMergeSequences, kSequences, S::MergeTargets},
    {"alias-to-real", kLabelAliasToReal, kSequences, S::None},
    {"quantize", kLabelQuantizeSequences, kSequences, S::Marked},
    {"loop-around", kLabelSetLoopAroundSequences, kValues, S::None},
    {"move", kLabelMoveSequences, kSequences, S::None},
    {"resize-start", kLabelResizeSequences, kSequences, S::Marked},
    {"resize-end", kLabelResizeSequences, kSequences, S::None},
    {"alias-in-place", kLabelAliasSequences, kSequences, S::None},
    {"copy-in-place", kLabelCopySequences, kSequences, S::None},
    {"new-sequence", kLabelNewSequence, kSequences, S::None},
    {"rename", kLabelChangeSequence, kSequences, S::None},
    {"transpose", kLabelChangeSequence, kSequences, S::None},
    {"seq-mute", kLabelChangeSequence, kSequences, S::None},
    {"song-name", kLabelChangeSong, kValues, S::None},
    {"song-length", kLabelChangeSong, kSequences, S::None},
    {"loop", kLabelChangeLoop, kValues, S::None},
    {"marker-add", kLabelEditMarkers, kValues, S::None},
    {"marker-set-tempo", kLabelEditMarkers, kValues, S::None},
    {"marker-set-beats", kLabelEditMarkers, kValues, S::None},
    {"marker-remove", kLabelEditMarkers, kValues, S::None},
    {"track-add", kLabelAddTrack, kTracks, S::None},
    {"track-duplicate", kLabelDuplicateTrack, kTracks, S::None},
    {"track-delete", kLabelDeleteTrack, kTracks, S::None},
    {"track-move", kLabelMoveTrack, kTracks, S::None},
    {"track-mute", kLabelMuteTracks, kTracks, S::None},
    {"track-solo", kLabelMuteTracks, kTracks, S::None},
    {"unmute-all", kLabelMuteTracks, kTracks, S::None},
    {"track-set", kLabelChangeTrack, kTracks | kValues, S::None},
    {"auto-point", kLabelEditAutomation, kCurves, S::None},
    {"auto-remove", kLabelEditAutomation, kCurves, S::None},
    {"auto-paste", kLabelEditAutomation, kCurves, S::None},
    {"auto-delete", kLabelEditAutomation, kCurves, S::None},
    {"auto-convert", kLabelEditAutomation, kCurves | kSequences, S::None},
    {"auto-get", kLabelEditAutomation, kCurves | kSequences, S::Marked},
};

}  // namespace

// Compares whole names, so "loop" does not match "loop-around", and the first match wins. The
// pointer leads into the constant table and stays valid for the whole run; the caller must not
// free it.
const EditHistoryEntry* historyEntryFor(std::string_view command) {
    for (const EditHistoryEntry& entry : kEntries)
        if (entry.command == command) return &entry;
    // A null result is an ordinary case: the command then runs without a project step.
    return nullptr;
}

}  // namespace trelvo::cli
