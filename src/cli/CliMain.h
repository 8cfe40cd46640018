#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/env/EnvironmentVariables.h"

namespace trelvo::cli {

// trelvo-cli [--progdir DIR] COMMAND [ARGS...]; returns the exit code.
int cliMain(int argc, char** argv);

// The same with everything the process would supply passed in, for tests.
int runCli(const std::vector<std::string>& words, const EnvironmentLookup& environment,
           std::ostream& out, std::ostream& err);

}  // namespace trelvo::cli
