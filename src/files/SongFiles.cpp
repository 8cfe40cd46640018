/*
 * Picks a reader or writer for a song by its format, then brings the project's other state in line
 * with what was opened. Opening looks at the extension first and falls back to the file's first
 * bytes, while writing goes by the extension alone. Both formats share the steps after a
 * successful open, so a loaded project and an imported MIDI file end up prepared alike.
 */
#include "files/SongFiles.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>

#include "files/ProjectFile.h"
#include "files/SmfExport.h"
#include "files/SmfImport.h"
#include "model/Markers.h"
#include "project/MixerCommands.h"
#include "project/Project.h"

namespace trelvo {

SongFormat songFormatOf(const std::filesystem::path& file, bool sniffContent) {
    std::string extension = file.extension().string();
    // The lambda takes an unsigned char because std::tolower is undefined for the negative values
    // that a plain char can hold for non-ASCII bytes.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".trelvo") return SongFormat::Project;
    if (extension == ".mid" || extension == ".midi" || extension == ".smf") return SongFormat::Midi;
    if (!sniffContent) return SongFormat::Unknown;
    return songFormatByContent(file);
}

SongFormat songFormatByContent(const std::filesystem::path& file) {
    // Zero-filled, so a missing or short file needs no check of its own: one holding just "MTh"
    // leaves a zero in the fourth place and matches neither format.
    char magic[4] = {};
    std::ifstream(file, std::ios::binary).read(magic, sizeof magic);
    if (std::string_view(magic, 4) == "TRLV") return SongFormat::Project;
    if (std::string_view(magic, 4) == "MThd") return SongFormat::Midi;
    return SongFormat::Unknown;
}

bool openSong(Project& project, const std::filesystem::path& file,
              const ProjectLoadOptions& options) {
    bool opened = false;
    switch (songFormatOf(file, true)) {
        case SongFormat::Project:
            opened = loadProject(project, file, options);
            break;
        case SongFormat::Midi:
            opened = importSmf(project, file);
            break;
        case SongFormat::Unknown:
            return false;
    }
    if (!opened) return false;
    // What the program does after a load or an import.
    project.sysex.makeFirstGroupCurrent();
    setCurrentMarkers(project, 0);
    setPositionMarkers(project);
    rebuildStrips(project);
    return true;
}

bool writeSong(Project& project, const std::filesystem::path& file) {
    // Without sniffing, "song.txt" is refused before a writer runs, even when a MIDI file of that
    // name exists.
    switch (songFormatOf(file, false)) {
        case SongFormat::Project:
            return saveProject(project, file);
        case SongFormat::Midi:
            return exportSmf(project, file);
        case SongFormat::Unknown:
            break;
    }
    return false;
}

}  // namespace trelvo
