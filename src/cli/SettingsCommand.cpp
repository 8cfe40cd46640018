/*
 * Prints the environment settings and window positions in effect, formatted as configuration text,
 * and takes no arguments.
 */
#include <ostream>

#include "cli/CliCommands.h"
#include "settings/EnvironmentConfig.h"
#include "settings/EnvironmentSettings.h"
#include "settings/WindowPositions.h"
#include "settings/WindowsConfig.h"

namespace trelvo::cli {

int runSettingsCommand(CliContext& context) {
    if (!context.args.empty()) {
        context.err << "trelvo-cli settings: unexpected argument \"" << context.args.front()
                    << "\"\n";
        return 2;
    }
    EnvironmentSettings environment;
    // Must come before reading: the file's values go on top of the defaults, and without a file
    // these are what is printed.
    setEnvironmentDefaults(environment);
    WindowPositions windows;
    // Missing files leave the defaults, as at program start.
    readEnvironmentConfig(environment, context.paths);
    readWindowsConfig(windows, context.paths);
    context.out << formatEnvironmentConfig(environment) << formatWindowsConfig(windows);
    return 0;
}

}  // namespace trelvo::cli
