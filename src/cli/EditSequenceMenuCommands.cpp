/*
 * Exposes the sequence menu and the arrange gestures as script commands. Handlers keep no state of
 * their own: they pass the project, its edit position or active sequence, and the bound arguments
 * to model functions and report done. The gesture handlers also call showMarkedSummary after the
 * change, while the menu handlers leave that to the function they call. createSequence is the one
 * that can fail, on a track that checkTrack refuses.
 */
#include "cli/EditCommandTable.h"
#include "cli/EditContext.h"
#include "editing/SequenceQuantize.h"
#include "model/SequenceCommands.h"
#include "model/SequenceLifecycle.h"
#include "model/SequenceSelection.h"
#include "model/SequenceSplitting.h"
#include "project/Project.h"

namespace trelvo::cli {

namespace {

// The Sequence(s) menu: each entry's command does its own redraws and
// selection summary.

EditStatus copy(EditContext& context, const EditArguments&) {
    copySequences(context.project);
    return EditStatus::done();
}

EditStatus paste(EditContext& context, const EditArguments&) {
    // The target is the edit position, so a script runs edit-position first to choose where the
    // paste goes.
    pasteSequences(context.project, context.project.editPosition);
    return EditStatus::done();
}

// Registered as delete, a C++ keyword that cannot name a function.
EditStatus remove(EditContext& context, const EditArguments&) {
    deleteMarkedSequences(context.project);
    return EditStatus::done();
}

EditStatus split(EditContext& context, const EditArguments&) {
    splitMarkedSequences(context.project, context.project.editPosition);
    return EditStatus::done();
}

// Works from the active sequence, unlike split, which goes by the marks; a script picks it with
// active-sequence.
EditStatus subdivide(EditContext& context, const EditArguments&) {
    subdivideSequence(context.project, context.project.activeSequence,
                      context.project.editPosition);
    return EditStatus::done();
}

EditStatus merge(EditContext& context, const EditArguments&) {
    mergeMarkedSequences(context.project);
    return EditStatus::done();
}

EditStatus makeReal(EditContext& context, const EditArguments&) {
    aliasToReal(context.project);
    return EditStatus::done();
}

EditStatus quantize(EditContext& context, const EditArguments& args) {
    quantizeMarkedSequences(context.project, intOf(args[0]));
    return EditStatus::done();
}

EditStatus loopAround(EditContext& context, const EditArguments&) {
    setLoopAroundMarked(context.project);
    return EditStatus::done();
}

// The arrange gestures; the info panel follows the marks after each.

EditStatus move(EditContext& context, const EditArguments& args) {
    // DT counts tracks and DX ticks; both go into one call, so a diagonal move is a single step.
    moveMarkedSequences(context.project, intOf(args[0]), tickOf(args[1]));
    showMarkedSummary(context.project);
    return EditStatus::done();
}

EditStatus resizeStart(EditContext& context, const EditArguments& args) {
    resizeMarkedStarts(context.project, tickOf(args[0]));
    showMarkedSummary(context.project);
    return EditStatus::done();
}

EditStatus resizeEnd(EditContext& context, const EditArguments& args) {
    resizeMarkedEnds(context.project, tickOf(args[0]));
    showMarkedSummary(context.project);
    return EditStatus::done();
}

EditStatus aliasInPlace(EditContext& context, const EditArguments&) {
    aliasMarkedInPlace(context.project);
    showMarkedSummary(context.project);
    return EditStatus::done();
}

EditStatus copyInPlace(EditContext& context, const EditArguments&) {
    copyMarkedInPlace(context.project);
    showMarkedSummary(context.project);
    return EditStatus::done();
}

// Alt-click on empty space of a track: the others are unmarked, the new
// sequence is marked and becomes the active one.
EditStatus createSequence(EditContext& context, const EditArguments& args) {
    Project& project = context.project;
    // Checked before the marks are dropped, so a refused track leaves the selection as it was.
    EditStatus inUse = checkTrack(project, args[0].number);
    if (!inUse.ok()) return inUse;
    const int track = intOf(args[0]);
    unmarkAllSequences(project);
    // A null result skips the insertion and leaves the active sequence alone, but the marks are
    // already gone by then, so the summary below has to run in both cases.
    if (Sequence* sequence = newSequence(project, track, tickOf(args[1]), true)) {
        sequence->marked = 1;
        insertIntoTrack(project, track, sequence);
        project.activeSequence = sequence;
        project.row(track).requestRedraw(RedrawRequest::Content);
    }
    showMarkedSummary(project);
    return EditStatus::done();
}

}  // namespace

void addSequenceMenuCommands(EditCommandList& commands) {
    // One parameter serves both resize commands, since start and end take the same kind of tick
    // distance.
    const EditParam delta = tickParam("D");
    commands.push_back({"copy", {}, copy});
    commands.push_back({"paste", {}, paste});
    commands.push_back({"delete", {}, remove});
    commands.push_back({"split", {}, split});
    commands.push_back({"subdivide", {}, subdivide});
    commands.push_back({"merge", {}, merge});
    commands.push_back({"alias-to-real", {}, makeReal});
    // The grids the quantize popup offers: 1/4 .. 1/64.
    commands.push_back({"quantize", {number("N", 4, 8)}, quantize});
    commands.push_back({"loop-around", {}, loopAround});
    // The limits are the farthest a sequence can go between the first and the last track: with a
    // kMaxTracks of 8 they would be -7 and 7.
    commands.push_back(
        {"move", {number("DT", -(kMaxTracks - 1), kMaxTracks - 1), tickParam("DX")}, move});
    commands.push_back({"resize-start", {delta}, resizeStart});
    commands.push_back({"resize-end", {delta}, resizeEnd});
    commands.push_back({"alias-in-place", {}, aliasInPlace});
    commands.push_back({"copy-in-place", {}, copyInPlace});
    commands.push_back({"new-sequence", {trackParam("T"), positionParam("P")}, createSequence});
}

}  // namespace trelvo::cli
