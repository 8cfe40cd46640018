#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/files/ProgramPaths.h"

namespace trelvo::cli {

// What a trelvo-cli command gets: the resolved program paths, the words after
// the command name, and the streams to print to. Commands return the process
// exit code.
struct CliContext {
    ProgramPaths paths;
    EnvironmentLookup environment;
    std::vector<std::string> args;
    std::ostream& out;
    std::ostream& err;
    // --midi: "jack", "internal", or empty for the default choice.
    std::string midiBackend{};
    // Standard input (edit scripts); none: std::cin.
    std::istream* in = nullptr;
};

// Prints the built-in English message table in catalog file format.
int runCatalogCommand(CliContext& context);

// Prints the effective environment and window settings after reading both
// configuration files.
int runSettingsCommand(CliContext& context);

// Prints the instruments read from System/Instruments/ as JSON.
int runInstrumentsCommand(CliContext& context);

// Prints as JSON what loading a raw SysEx file into an empty group gives.
int runSysExCommand(CliContext& context);

// Prints as JSON the project that loading or importing a file gives.
int runDumpCommand(CliContext& context);

// Loads or imports IN and saves OUT by its extension.
int runConvertCommand(CliContext& context);

// Loads or imports IN, runs the edit commands of a script and saves OUT.
int runEditCommand(CliContext& context);

// Prints the clusters of the MIDI routing service, one per line.
int runPortsCommand(CliContext& context);

// Plays a project or MIDI file to the output ports.
int runPlayCommand(CliContext& context);

// Records from the input ports into a track while the song plays, and saves
// the result.
int runRecordCommand(CliContext& context);

// Plays a project or MIDI file through the built-in synth, offline, into a
// WAV file.
int runRenderCommand(CliContext& context);

}  // namespace trelvo::cli
