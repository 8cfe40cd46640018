#include <unistd.h>

#include <cstdio>
#include <ostream>

#include "cli/CliCommands.h"
#include "cli/DebugLinesToStandardError.h"
#include "cli/JsonText.h"
#include "cli/PortCheck.h"
#include "cli/ProjectJson.h"
#include "files/SongFiles.h"
#include "model/ModelObserver.h"
#include "platform/ui/ScriptedRequester.h"
#include "project/Project.h"

namespace trelvo::cli {

// Exit status 0 when the file was read (what it held is in the output, its
// damage in "messages"), 1 when it could not be read, 2 for a usage error.
int runDumpCommand(CliContext& context) {
    if (context.args.size() != 1) {
        context.err << "usage: trelvo-cli dump FILE\n";
        return 2;
    }
    const std::string& file = context.args.front();
    ScriptedRequester requester;
    SilentObserver observer;
    Project project(requester, observer);
    bool opened = false;
    {
        DebugLinesToStandardError redirect;
        opened = openSong(project, file, portCheckingLoadOptions(context));
    }
    nlohmann::ordered_json messages = nlohmann::ordered_json::array();
    for (const RequesterCall& call : requester.calls())
        messages.push_back(jsonText(call.text));
    if (!opened) {
        context.err << "trelvo-cli dump: cannot read \"" << file << "\"";
        for (const auto& message : messages)
            context.err << ": " << message.get<std::string>();
        context.err << "\n";
        return 1;
    }
    nlohmann::ordered_json output = projectJson(project);
    output["messages"] = std::move(messages);
    context.out << output.dump(2) << "\n";
    return 0;
}

}  // namespace trelvo::cli
