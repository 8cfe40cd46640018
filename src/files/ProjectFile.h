#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace trelvo {

class ChunkBuffer;
class Project;

// What loading needs of the services outside the file. The defaults stand for
// a program without them: port names are taken unchecked, the sync switch is
// kept as the file has it (so saving again keeps it), and no sampler is asked.
struct ProjectLoadOptions {
    // Lists the clusters of the MIDI routing service; asked once per load,
    // when the file first names a port. The file's output and input port
    // names are checked against the list, and a name that is not there shows
    // the foreign-configuration message, once per load. None: no service to
    // compare with, the names are taken unchecked.
    std::function<std::vector<std::string>()> listClusters;
    // Opens the links of the ports the file names, once every chunk is read.
    // None: the caller links them (a command that chooses ports of its own).
    std::function<void(Project&)> openPortLinks;
    // Connects (true) or disconnects (false) external sync, leaving
    // project.sync.connected as reached and reporting a refusal itself.
    std::function<void(Project&, bool connect)> setSyncConnection;
    // Asks the sampler to open the project's sampler project.
    std::function<void(std::string_view path)> openSamplerProject;
};

// Replaces the project with a project file's content. False, with the
// project untouched, when the file can't be opened, isn't a project file or
// has an obsolete version; otherwise true, even when parts of the file were
// damaged (reported, and the project holds what could be read).
bool loadProject(Project& project, const std::filesystem::path& file,
                 const ProjectLoadOptions& options = {});

// The bytes of the whole project file, as saveProject writes them, into
// `image` (emptied first). False when memory ran out; the image is then of no
// use. Application thread: it reads the song unlocked.
bool assembleProjectFile(Project& project, ChunkBuffer& image);

// Writes the whole project. The previous file stays as it was unless the new
// one was written completely; failures are reported. True when written.
bool saveProject(Project& project, const std::filesystem::path& file);

}  // namespace trelvo
