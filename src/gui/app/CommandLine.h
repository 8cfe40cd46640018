#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace trelvo::gui {

// trelvo [--progdir DIR] [--midi jack|internal] [--new-instance] [FILE]
struct CommandLine {
    std::optional<std::filesystem::path> progdir;
    std::string midiBackend;
    std::optional<std::filesystem::path> file;
    bool help = false;
    bool version = false;
    // Start a program of its own although one runs already.
    bool newInstance = false;
    // Set when the words make no command line; the text says why.
    std::string error;
};

CommandLine parseCommandLine(const std::vector<std::string>& words);

inline constexpr const char* kUsage =
    "usage: trelvo [--progdir DIR] [--midi jack|internal] [--new-instance] [FILE]\n"
    "\n"
    "Trelvo, the MIDI sequencer: opens FILE (a .trelvo project or a MIDI file),\n"
    "else the start project when the settings enable one, else a new project.\n"
    "While Trelvo runs, FILE opens there and this start ends; without FILE the\n"
    "running Trelvo comes to the front.\n"
    "\n"
    "  --progdir DIR   the folder that holds the program's System/ folder\n"
    "  --midi jack|internal\n"
    "                  the MIDI routing backend (default: $TRELVO_MIDI, else JACK\n"
    "                  when a JACK server runs, else the in-process router)\n"
    "  --new-instance  start another Trelvo although one runs\n"
    "  --version       print the version\n"
    "\n"
    "Without a display, use the headless trelvo-cli (scripts/cli --help).\n";

}  // namespace trelvo::gui
