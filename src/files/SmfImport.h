#pragma once

#include <filesystem>

namespace trelvo {

class Project;

// Replaces the project with a Standard MIDI File of format 0 or 1: the file's
// tracks become tracks with one sequence each, tempo, signature, marker and
// cue-point events become markers, SysEx goes to the group "Standard".
//
// Nothing changes, without a message, when the file can't be opened; nothing
// changes, with a message, when it is no SMF or its time base can't be
// converted. Otherwise the project is cleared and made new first, and damage
// met later is reported while the project keeps what could be read. Returns
// whether the project was replaced. The player must be stopped.
bool importSmf(Project& project, const std::filesystem::path& file);

}  // namespace trelvo
