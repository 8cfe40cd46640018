#pragma once

namespace trelvo {

struct FileCommandContext;

// What to do before the project is replaced or the program ends (Quit, New,
// Load, Import SMF, a dropped file): with unsaved changes it asks "The
// project has unsaved changes.\nSave them first?" (Save|Discard|Cancel,
// Save the default). Save saves to the project path, asking for one when
// there is none; true only when the save succeeded. Discard is true, Cancel
// false. Without unsaved changes it asks nothing and is true.
bool settleUnsavedChanges(FileCommandContext& context);

// The same question for a caller that asks its own question when there are
// no unsaved changes (Quit, New, a drop): none when there are none.
enum class UnsavedAnswer { NoChanges, GoOn, Stop };
UnsavedAnswer askAboutUnsavedChanges(FileCommandContext& context);

}  // namespace trelvo
