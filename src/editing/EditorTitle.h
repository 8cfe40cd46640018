#pragma once

#include <string>
#include <string_view>

namespace trelvo {

class Project;
class UndoHistory;
class EditorSession;

// "Editor [ %s: %s ]     UNDO: %s, REDO: %s" with the track name, the
// sequence name and the labels of the steps Undo and Redo would reach.
std::string editorTitle(std::string_view trackName, std::string_view sequenceName,
                        const UndoHistory& history);

// The same for the session's sequence and its track; both names are empty
// while no sequence is shown.
std::string editorTitle(const Project& project, const EditorSession& session);

}  // namespace trelvo
