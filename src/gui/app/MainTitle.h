#pragma once

#include <string>
#include <string_view>

namespace trelvo::gui {

// The main window's title for a project name (the file's path): "Trelvo"
// without a name, "Trelvo [ name ]" for 1..30 characters, else the last 30
// characters as "Trelvo [ ...name ]".
// With unsaved changes a "*" follows "Trelvo", as desktop programs mark a
// changed document.
std::string mainTitleText(std::string_view name, bool unsavedChanges = false);

}  // namespace trelvo::gui
