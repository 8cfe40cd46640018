#include <cstdint>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "cli/CliCommands.h"
#include "model/ModelObserver.h"
#include "model/Project.h"
#include "platform/ui/ScriptedRequester.h"
#include "sysex/SysExLibrary.h"
#include "sysex/SyxFile.h"

namespace trelvo::cli {

namespace {

std::string hexPairs(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (const std::uint8_t b : bytes) {
        if (!text.empty()) text.push_back(' ');
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0x0F]);
    }
    return text;
}

}  // namespace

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
        messages.push_back(
            {{"name", std::string(m->name.view())}, {"bytes", hexPairs(m->bytes())}});
    }
    nlohmann::json shown = nlohmann::json::array();
    for (const RequesterCall& call : requester.calls())
        shown.push_back(call.text);
    const nlohmann::json output{{"messages", std::move(messages)}, {"shown", std::move(shown)}};
    // File names need not be UTF-8; such bytes come out as U+FFFD.
    context.out << output.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return 0;
}

}  // namespace trelvo::cli
