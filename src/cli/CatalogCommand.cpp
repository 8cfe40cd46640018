/*
 * Prints the built-in table through formatBuiltinCatalog; stray arguments give status 2, a failed
 * output stream status 1.
 */
#include <ostream>

#include "catalog/CatalogFile.h"
#include "cli/CliCommands.h"

namespace trelvo::cli {

int runCatalogCommand(CliContext& context) {
    if (!context.args.empty()) {
        context.err << "trelvo-cli catalog: takes no arguments\n";
        return 2;
    }
    context.out << formatBuiltinCatalog();
    return context.out.good() ? 0 : 1;
}

}  // namespace trelvo::cli
