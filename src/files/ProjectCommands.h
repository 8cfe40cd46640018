#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "common/FixedString.h"
#include "files/FileRequests.h"
#include "files/ProjectFile.h"

namespace trelvo {

class Project;
class FileRequester;
class ProgramPaths;
struct EnvironmentSettings;

// The file side of the Program and Project menus, as operations the windows
// only wire to menus: they ask through the requesters and tell the windows
// through the observer.
struct FileCommandContext {
    Project& project;
    FileRequester& files;
    const EnvironmentSettings& environment;
    const ProgramPaths& paths;
    // What loading a project needs of the services: the port check against
    // the routing service's clusters, the links of the file's ports, sync and
    // the sampler. Without them names are taken unchecked and left unlinked.
    ProjectLoadOptions load{};
};

// Asks for a file of a kind to load; on OK its path is the kind's file path
// (project, MIDI or SysEx file path) and the result true.
bool askLoadFile(FileCommandContext& context, FileKind kind);

// Asks for a file of a kind to save, adds the kind's extension and, when a
// file of that name exists, asks "File with this name already exists"
// (Overwrite|Cancel). True when the path may be written.
bool askSaveFile(FileCommandContext& context, FileKind kind);

// Loads a start project: the given file, else the environment's start
// project when it is active, else nothing. A given file becomes the project
// path; the start project never does.
void openStartProject(FileCommandContext& context,
                      const std::optional<std::filesystem::path>& file);

// Load (and an opened document): loads the project path; a failed load
// empties it.
void loadProjectFromPath(FileCommandContext& context);

// Project > New: asks "Really start new project?" and starts one.
void newProjectCommand(FileCommandContext& context);
// Project > Load...
void loadProjectCommand(FileCommandContext& context);
// Project > Save: to the project path, or asks for one.
void saveProjectCommand(FileCommandContext& context);
// Project > Save as...
void saveProjectAsCommand(FileCommandContext& context);
// Program > Save as Start Project: asks, then saves to the start project
// file; the project path stays.
void saveAsStartProjectCommand(FileCommandContext& context);

// Project > Import SMF...: the MIDI file replaces the song; the project path
// empties and the title shows the MIDI file.
void importSmfCommand(FileCommandContext& context);
// Project > Export SMF...
void exportSmfCommand(FileCommandContext& context);

// The file the main window's title names: the project path, else (after an
// import or export) the MIDI file; empty for a new song.
std::string_view titleFile(const Project& project);

}  // namespace trelvo
