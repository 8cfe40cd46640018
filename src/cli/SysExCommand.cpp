#include <ostream>

#include "cli/CliCommands.h"

namespace trelvo::cli {

int runSysExCommand(CliContext& context) {
    context.err << "trelvo-cli sysex: not built yet\n";
    return 1;
}

}  // namespace trelvo::cli
