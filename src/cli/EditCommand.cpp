#include "cli/CliCommands.h"

namespace trelvo::cli {

int runEditCommand(CliContext& context) {
    context.err << "trelvo-cli: edit is not built yet\n";
    return 2;
}

}  // namespace trelvo::cli
