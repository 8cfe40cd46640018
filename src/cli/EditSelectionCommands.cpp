/*
 * Binds the script commands that mark sequences and set the edit position, the active track and
 * the active sequence. addSelectionCommands lists each name with its parameters and handler, and a
 * handler reads its arguments by their place in that parameter list. Handlers that name a track or
 * sequence look it up first and return a failed status before they change the project. The ones
 * that change marks finish with showMarkedSummary, so the summary follows the new selection.
 */
#include "cli/EditCommandTable.h"
#include "cli/EditContext.h"
#include "model/Markers.h"
#include "model/SequenceSelection.h"
#include "model/Tracks.h"
#include "project/Project.h"

namespace trelvo::cli {

namespace {

// Shared by mark and unmark, which pass 1 and 0. The row is asked to redraw just when the value
// differs, so marking a sequence twice in a row makes one request; the summary is shown in both
// cases.
EditStatus setMark(EditContext& context, const EditArguments& args, std::uint16_t mark) {
    Sequence* sequence = nullptr;
    EditStatus found = findSequence(context.project, args[0].number, args[1].number, sequence);
    if (!found.ok()) return found;
    if (sequence->marked != mark) {
        sequence->marked = mark;
        context.project.row(intOf(args[0])).requestRedraw(RedrawRequest::Marks);
    }
    showMarkedSummary(context.project);
    return EditStatus::done();
}

EditStatus mark(EditContext& context, const EditArguments& args) {
    return setMark(context, args, 1);
}

EditStatus unmark(EditContext& context, const EditArguments& args) {
    return setMark(context, args, 0);
}

EditStatus markTrack(EditContext& context, const EditArguments& args) {
    EditStatus inUse = checkTrack(context.project, args[0].number);
    if (!inUse.ok()) return inUse;
    markTrackSequences(context.project, intOf(args[0]));
    showMarkedSummary(context.project);
    return EditStatus::done();
}

EditStatus markAll(EditContext& context, const EditArguments&) {
    // The loop runs from 0 to trackCount - 1, so no checkTrack is needed; with a trackCount of 0
    // just the summary is shown.
    for (int track = 0; track < context.project.trackCount; ++track)
        markTrackSequences(context.project, track);
    showMarkedSummary(context.project);
    return EditStatus::done();
}

EditStatus markFrom(EditContext& context, const EditArguments& args) {
    markFromPosition(context.project, tickOf(args[0]));
    showMarkedSummary(context.project);
    return EditStatus::done();
}

EditStatus unmarkAll(EditContext& context, const EditArguments&) {
    unmarkAllSequences(context.project);
    showMarkedSummary(context.project);
    return EditStatus::done();
}

EditStatus markArea(EditContext& context, const EditArguments& args) {
    // Both tracks are checked before the toggle, so a bad TB leaves the marks as they were even
    // when TA is fine.
    for (int i = 0; i < 2; ++i) {
        EditStatus inUse = checkTrack(context.project, args[static_cast<std::size_t>(i)].number);
        if (!inUse.ok()) return inUse;
    }
    toggleMarksInArea(context.project, intOf(args[0]), intOf(args[1]), tickOf(args[2]),
                      tickOf(args[3]));
    showMarkedSummary(context.project);
    return EditStatus::done();
}

EditStatus editPosition(EditContext& context, const EditArguments& args) {
    // The new position is stored before the current markers are set from it, so both go by the
    // same tick.
    context.project.editPosition = tickOf(args[0]);
    setCurrentMarkers(context.project, context.project.editPosition);
    return EditStatus::done();
}

EditStatus activeTrack(EditContext& context, const EditArguments& args) {
    EditStatus inUse = checkTrack(context.project, args[0].number);
    if (!inUse.ok()) return inUse;
    setActiveTrack(context.project, intOf(args[0]));
    return EditStatus::done();
}

EditStatus activeSequence(EditContext& context, const EditArguments& args) {
    Sequence* sequence = nullptr;
    EditStatus found = findSequence(context.project, args[0].number, args[1].number, sequence);
    if (!found.ok()) return found;
    // The project gets the pointer findSequence filled in, not a copy of the sequence.
    context.project.activeSequence = sequence;
    return EditStatus::done();
}

}  // namespace

void addSelectionCommands(EditCommandList& commands) {
    // The order in the braces is the order of args: for mark, args[0] is T and args[1] is S.
    const EditParam track = trackParam("T");
    const EditParam index = indexParam("S");
    commands.push_back({"mark", {track, index}, mark});
    commands.push_back({"unmark", {track, index}, unmark});
    commands.push_back({"mark-track", {track}, markTrack});
    commands.push_back({"mark-all", {}, markAll});
    commands.push_back({"mark-from", {tickParam("P")}, markFrom});
    commands.push_back({"unmark-all", {}, unmarkAll});
    commands.push_back({"mark-area",
                        {trackParam("TA"), trackParam("TB"), tickParam("PA"), tickParam("PB")},
                        markArea});
    commands.push_back({"edit-position", {positionParam("P")}, editPosition});
    commands.push_back({"active-track", {track}, activeTrack});
    commands.push_back({"active-sequence", {track, index}, activeSequence});
}

}  // namespace trelvo::cli
