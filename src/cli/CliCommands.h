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

}  // namespace trelvo::cli
