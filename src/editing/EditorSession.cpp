/*
 * Ties the editor to one sequence at a time and releases it again. Besides its own undo history,
 * the session tells the project's history when editing begins and ends.
 */
#include "editing/EditorSession.h"

#include "editing/NoteMarking.h"
#include "model/Sequence.h"
#include "project/Project.h"

namespace trelvo {

void EditorSession::open(Project& project, Sequence& shown) {
    // Aliases have no list of their own: the editor works on the original.
    Sequence& sequence = shown.source();
    history_.clearUndoHistory();
    project_ = &project;
    sequence_ = &sequence;
    controllers_ = nullptr;
    // Without a valid track the table stays null, and laneLabel then falls back to numbered names.
    if (sequence.track >= 0 && sequence.track < kMaxTracks) {
        const Track& track = project.track(sequence.track);
        controllers_ = &project.instruments
                            .instrumentFor(project.ports, track.port.load(), track.channel.load())
                            .controllers;
    }
    reference_.clear();
    lanes_ = buildLaneList(sequence);
    clearMarks(sequence);
    history_.pushUndoStep(project, sequence, kOpeningStepLabel);
    project.history.beginEditorSession(project, sequence);
}

void EditorSession::close() {
    // Must come before the pointers are reset below; the null tests let close run with nothing
    // open.
    if (project_ != nullptr && sequence_ != nullptr) project_->history.endEditorSession(*project_);
    history_.clearUndoHistory();
    reference_.clear();
    lanes_.clear();
    controllers_ = nullptr;
    sequence_ = nullptr;
    project_ = nullptr;
}

}  // namespace trelvo
