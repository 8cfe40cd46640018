#include "cli/CliCommands.h"

namespace trelvo::cli {

int runPortsCommand(CliContext& context) {
    context.err << "trelvo-cli: ports is not built yet\n";
    return 2;
}

int runPlayCommand(CliContext& context) {
    context.err << "trelvo-cli: play is not built yet\n";
    return 2;
}

}  // namespace trelvo::cli
