/*
 * Checks script numbers and editor state against the song as it stands when a line runs, and gives
 * each failure a reason that can be shown as it is.
 */
#include "cli/EditContext.h"

#include <string>

#include "editing/EditorSession.h"
#include "model/Sequence.h"
#include "model/SequenceSelection.h"
#include "project/Project.h"

namespace trelvo::cli {

EditStatus checkTrack(const Project& project, std::int64_t track) {
    if (track >= 0 && track < project.trackCount) return EditStatus::done();
    return EditStatus::failed("track " + std::to_string(track) + " is not in use (tracks 0.." +
                              std::to_string(project.lastTrack()) + " are)");
}

EditStatus findSequence(const Project& project, std::int64_t track, std::int64_t index,
                        Sequence*& sequence) {
    sequence = nullptr;
    // Comes before the cast to int below, which needs a track already known to be in range.
    EditStatus inUse = checkTrack(project, track);
    if (!inUse.ok()) return inUse;
    std::int64_t count = 0;
    for (Sequence* s = project.track(static_cast<int>(track)).sequences; s != nullptr;
         s = s->next, ++count) {
        if (count == index) {
            sequence = s;
            return EditStatus::done();
        }
    }
    // The loop ran to the end, so count is the list's length: with two sequences, index 2 fails
    // with "it has 2".
    return EditStatus::failed("track " + std::to_string(track) + " has no sequence " +
                              std::to_string(index) + " (it has " + std::to_string(count) + ")");
}

void showMarkedSummary(Project& project) {
    project.observer().redrawFlaggedRows();
    // The summary is renewed before the info panel is redrawn, so that the panel can show the new
    // marks.
    summarizeMarkedSequences(project);
    project.observer().redrawInfoSequenceSection();
}

EditStatus checkEditorOpen(const EditContext& context) {
    if (context.editor.isOpen()) return EditStatus::done();
    return EditStatus::failed("no sequence is open in the editor (see open T S)");
}

}  // namespace trelvo::cli
