#include <ostream>

#include "cli/CliCommands.h"

namespace trelvo::cli {

int runInstrumentsCommand(CliContext& context) {
    context.err << "trelvo-cli instruments: not built yet\n";
    return 1;
}

}  // namespace trelvo::cli
