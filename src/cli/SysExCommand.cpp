#include <cstdint>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "cli/CliCommands.h"
#include "cli/JsonText.h"
#include "files/SyxFile.h"
#include "model/ModelObserver.h"
#include "platform/ui/ScriptedRequester.h"
#include "project/Project.h"
#include "sysex/SysExLibrary.h"

namespace trelvo::cli {

// Exit status 0 when the file could be read, even when it was malformed
// ("shown" says so), 1 when it could not be read, 2 for a usage error.
int runSysExCommand(CliContext& context) {
    if (context.args.size() != 1) {
        context.err << "usage: trelvo-cli sysex FILE.syx\n";
        return 2;
    }
    const std::string& file = context.args.front();

    ScriptedRequester requester;
    SilentObserver observer;
    Project project(requester, observer);
    // The group's name doesn't matter: loaded messages are named after the file.
    SysExGroup* group = project.sysex.addSysExGroup("Standard");
    if (group == nullptr) {
        context.err << "trelvo-cli sysex: not enough memory\n";
        return 1;
    }
    const SyxLoadResult result = readSyxFile(project, *group, file);
    if (!result.opened) {
        context.err << "trelvo-cli sysex: cannot read \"" << file << "\"\n";
        return 1;
    }

    nlohmann::json messages = nlohmann::json::array();
    for (const SysExMessage* m = group->firstMessage; m != nullptr; m = m->next) {
        messages.push_back({{"name", jsonText(m->name.view())}, {"bytes", hexBytes(m->bytes())}});
    }
    nlohmann::json shown = nlohmann::json::array();
    for (const RequesterCall& call : requester.calls())
        shown.push_back(jsonText(call.text));
    const nlohmann::json output{{"messages", std::move(messages)}, {"shown", std::move(shown)}};
    context.out << output.dump(2) << "\n";
    return 0;
}

}  // namespace trelvo::cli
