/*
 * Builds the editor's title line from a catalog text, the names of the track and sequence, and the
 * undo and redo labels.
 */
#include "editing/EditorTitle.h"

#include "catalog/Catalog.h"
#include "catalog/MessageFormat.h"
#include "editing/EditorSession.h"
#include "model/Sequence.h"
#include "project/Project.h"

namespace trelvo {

namespace {

constexpr int kEditorTitleText = 205;

}  // namespace

std::string editorTitle(std::string_view trackName, std::string_view sequenceName,
                        const UndoHistory& history) {
    // The order of the arguments must match the placeholders of the catalog text.
    return formatMessage(catalogText(kEditorTitleText),
                         {trackName, sequenceName, history.undoLabel(), history.redoLabel()});
}

std::string editorTitle(const Project& project, const EditorSession& session) {
    std::string_view trackName;
    std::string_view sequenceName;
    if (const Sequence* sequence = session.sequence()) {
        sequenceName = sequence->source().name.view();
        // A track out of range leaves its name empty while the sequence name still shows.
        if (sequence->track >= 0 && sequence->track < kMaxTracks)
            trackName = project.track(sequence->track).name.view();
    }
    return editorTitle(trackName, sequenceName, session.history());
}

}  // namespace trelvo
