#pragma once

#include <filesystem>

namespace trelvo {

class Project;

// Replaces the project with a project file's content. False, with the
// project untouched, when the file can't be opened, isn't a project file or
// has an obsolete version; otherwise true, even when parts of the file were
// damaged (reported, and the project holds what could be read).
bool loadProject(Project& project, const std::filesystem::path& file);

// Writes the whole project. The previous file stays as it was unless the new
// one was written completely; failures are reported. True when written.
bool saveProject(Project& project, const std::filesystem::path& file);

}  // namespace trelvo
