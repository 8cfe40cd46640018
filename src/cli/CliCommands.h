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

}  // namespace trelvo::cli
