#pragma once

#include <string_view>

#include "cli/EditCommandTable.h"
#include "project/SongStructureChange.h"

namespace trelvo::cli {

// How a command of the edit scripts enters the project history: the label
// of its step, the parts of the project it may change and whose events it
// may change in place. Commands without an entry change nothing that is
// saved (marking, positions, the clipboard, printing) or go through the
// editor's own history.
struct EditHistoryEntry {
    std::string_view command;
    int label = 0;
    unsigned facets = 0;
    EventScope scope = EventScope::None;
};

// None for a command that records no step.
const EditHistoryEntry* historyEntryFor(std::string_view command);

struct EditCommand;
struct EditContext;

// Runs a command with checked arguments as the edit run does: recorded as
// one step when it has an entry.
EditStatus runRecorded(EditContext& context, const EditCommand& command,
                       const EditArguments& arguments);

}  // namespace trelvo::cli
