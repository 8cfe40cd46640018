#pragma once

#include <cstdint>
#include <iosfwd>

#include "cli/EditStatus.h"

namespace trelvo {
class EditorSession;
class Project;
struct Sequence;
}  // namespace trelvo

namespace trelvo::cli {

class EditRequester;

// What the commands of one edit run work on: the song, the editor as the
// editor window would hold it, the requester that takes the script's answers
// and the stream print commands write to.
struct EditContext {
    Project& project;
    EditorSession& editor;
    EditRequester& requester;
    std::ostream& out;
};

// Fails unless the track is one of the tracks in use.
EditStatus checkTrack(const Project& project, std::int64_t track);

// The sequence at an index of a track's list as it is now; fails when the
// track is not in use or its list is shorter.
EditStatus findSequence(const Project& project, std::int64_t track, std::int64_t index,
                        Sequence*& sequence);

// After marks changed, as the arrange window ends a gesture: the flagged rows
// are redrawn and the info panel shows the marked sequences again.
void showMarkedSummary(Project& project);

// Fails unless the editor shows a sequence.
EditStatus checkEditorOpen(const EditContext& context);

}  // namespace trelvo::cli
