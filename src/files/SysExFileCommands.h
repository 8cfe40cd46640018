#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "files/SyxFile.h"

namespace trelvo {

class FileRequester;
class Project;
struct SysExMessage;

// The SysEx file requester: "#?.(sysex|syx)" files, starting in the
// environment's SysEx folder (path_sysex).

// "Load SysEx File"; nullopt on cancel.
std::optional<std::string> askLoadSysExFile(FileRequester& files, std::string_view initialDrawer);

// "Save SysEx File"; the chosen path gets ".syx" when it lacks it, and an
// existing file is replaced only when "File with this name already exists"
// is answered with Overwrite. nullopt on cancel.
std::optional<std::string> askSaveSysExFile(Project& project, FileRequester& files,
                                            std::string_view initialDrawer);

// Asks for a file and appends its messages to the current group (see
// readSyxFile), one step of the project history. Nothing happens without a
// current group or on cancel. The caller rebuilds the window's lists.
SyxLoadResult loadSyxFile(Project& project, FileRequester& files, std::string_view initialDrawer);

// Asks for a file and writes the messages to it (see writeSyxFile), then
// sends each to the current group's port when it is linked. With no message
// given it shows "At least one SysEx message must be selected for saving";
// a failed write shows "Could not save file", sends nothing and leaves the
// previous file. True when the file was written.
bool saveSyxFile(Project& project, FileRequester& files, std::string_view initialDrawer,
                 std::span<const SysExMessage* const> messages);

}  // namespace trelvo
