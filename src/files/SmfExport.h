#pragma once

#include <filesystem>

namespace trelvo {

class Project;

// Writes the project as a Standard MIDI File of format 1 with 256 ticks per
// quarter note: a first chunk with the song's name and markers, then one
// chunk per track with its settings and the events of all its sequences and
// aliases, shifted and transposed as the player sends them and on the
// track's channel when it has one. The SysEx of the unlocked groups goes
// into the first track.
//
// The previous file stays as it was unless the new one was written
// completely; failures are reported. Returns whether the file was written.
bool exportSmf(const Project& project, const std::filesystem::path& file);

}  // namespace trelvo
