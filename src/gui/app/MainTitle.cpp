/*
 * Builds the title and keeps the end of a long path, where the file name stands: 34 characters
 * lose their first 4.
 */
#include "gui/app/MainTitle.h"

namespace trelvo::gui {

namespace {
constexpr std::size_t kShownCharacters = 30;
}

std::string mainTitleText(std::string_view name) {
    if (name.empty()) return "Trelvo";
    if (name.size() <= kShownCharacters) return "Trelvo [ " + std::string(name) + " ]";
    return "Trelvo [ ..." + std::string(name.substr(name.size() - kShownCharacters)) + " ]";
}

}  // namespace trelvo::gui
