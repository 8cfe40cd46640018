#pragma once

#include <optional>

#include "project/SongStructureChange.h"

namespace trelvo::gui {

// How a menu command enters the project history: its step's label, the
// parts of the project it may change, whose events it may change in place.
struct MenuStep {
    int label = 0;
    unsigned facets = 0;
    EventScope scope = EventScope::None;
};

// None for the commands that change nothing saved (marking, copying, the
// windows, sends) and for those that replace the project.
std::optional<MenuStep> menuStepFor(int commandCode);

}  // namespace trelvo::gui
