#include <ostream>

#include "cli/CliCommands.h"
#include "cli/PortCheck.h"
#include "files/SongFiles.h"
#include "model/ModelObserver.h"
#include "platform/ui/ConsoleRequester.h"
#include "project/Project.h"

namespace trelvo::cli {

// Exit status 0 when OUT was written, 1 when IN could not be read or OUT not
// written, 2 for a usage error. Messages go to standard error as shown.
int runConvertCommand(CliContext& context) {
    if (context.args.size() != 2) {
        context.err << "usage: trelvo-cli convert IN OUT\n";
        return 2;
    }
    const std::string& in = context.args[0];
    const std::string& out = context.args[1];
    if (songFormatOf(out, false) == SongFormat::Unknown) {
        context.err << "trelvo-cli convert: \"" << out
                    << "\" needs the extension .trelvo, .mid or .midi\n";
        return 2;
    }
    ConsoleRequester requester(context.err);
    SilentObserver observer;
    Project project(requester, observer);
    if (!openSong(project, in, portCheckingLoadOptions(context))) {
        context.err << "trelvo-cli convert: cannot read \"" << in << "\"\n";
        return 1;
    }
    if (!writeSong(project, out)) {
        context.err << "trelvo-cli convert: cannot write \"" << out << "\"\n";
        return 1;
    }
    return 0;
}

}  // namespace trelvo::cli
