#pragma once

#include <filesystem>

#include "files/ProjectFile.h"

namespace trelvo {

class Project;

enum class SongFormat { Project, Midi, Unknown };

// By the extension (".trelvo"; ".mid", ".midi", ".smf"; any case), else by
// the file's first four bytes when it has no known extension.
SongFormat songFormatOf(const std::filesystem::path& file, bool sniffContent);
// By the file's first four bytes only ("TRLV", "MThd"); Unknown when it can't
// be read.
SongFormat songFormatByContent(const std::filesystem::path& file);

// Loads a project file or imports a Standard MIDI File, as Load and Import
// SMF do. False when the file could not be read as either.
bool openSong(Project& project, const std::filesystem::path& file,
              const ProjectLoadOptions& options = {});

// Saves by the extension: a project file or a Standard MIDI File.
bool writeSong(Project& project, const std::filesystem::path& file);

}  // namespace trelvo
