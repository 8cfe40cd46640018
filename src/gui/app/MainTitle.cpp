/*
 * Builds the main window's title, cutting a long project path at the front so that the file name
 * at its end stays in view.
 */
#include "gui/app/MainTitle.h"

namespace trelvo::gui {

namespace {
constexpr std::size_t kShownCharacters = 30;
}

std::string mainTitleText(std::string_view name, bool unsavedChanges) {
    const std::string program = unsavedChanges ? "Trelvo*" : "Trelvo";
    if (name.empty()) return program;
    if (name.size() <= kShownCharacters) return program + " [ " + std::string(name) + " ]";
    return program + " [ ..." + std::string(name.substr(name.size() - kShownCharacters)) + " ]";
}

}  // namespace trelvo::gui
