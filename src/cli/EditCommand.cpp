/*
 * Applies a script of edit commands to the song IN and writes the result to OUT. The whole script
 * is read, parsed and bound to the command table first, so a misspelt name or an unfit argument
 * ends the run before IN is opened. A project, an editor and a requester are then set up and
 * handed to the commands through one EditContext. The bound lines run in script order, and a
 * command with a history entry is recorded as a step. OUT is written after the last line has
 * succeeded; a failure returns earlier.
 */
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/DebugLinesToStandardError.h"
#include "cli/EditCommandTable.h"
#include "cli/EditContext.h"
#include "cli/EditHistory.h"
#include "cli/EditObserver.h"
#include "cli/EditRequester.h"
#include "cli/EditScript.h"
#include "cli/PortCheck.h"
#include "files/SongFiles.h"
#include "editing/EditorSession.h"
#include "project/Project.h"
#include "project/StepRecording.h"
#include "settings/EnvironmentConfig.h"
#include "settings/SettingLimits.h"

namespace trelvo::cli {

namespace {

constexpr const char* kUsage = "usage: trelvo-cli edit IN OUT [SCRIPT]\n";

// A script line ready to run. The number is kept so that a failure while running can still name
// its line; the command is a borrowed pointer to what findEditCommand returned.
struct BoundLine {
    int number = 0;
    const EditCommand* command = nullptr;
    EditArguments arguments;
};

// Takes standard input when SCRIPT is missing or "-", and context.in in its place when the caller
// supplied one. An empty script is not an error: it leaves the text empty and returns true.
bool readScript(const CliContext& context, std::string& script) {
    const bool fromInput = context.args.size() < 3 || context.args[2] == "-";
    if (fromInput) {
        std::istream& in = context.in != nullptr ? *context.in : std::cin;
        script.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return !in.bad();
    }
    // A folder opens as a file, and reading it then throws.
    std::error_code ignored;
    // The error code keeps this overload from throwing. For a path that does not exist the test is
    // false, and opening the file below reports the failure.
    if (std::filesystem::is_directory(context.args[2], ignored)) return false;
    std::ifstream file(context.args[2], std::ios::binary);
    if (!file) return false;
    script.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

void reportLine(const CliContext& context, int line, const std::string& reason) {
    context.err << "trelvo-cli edit: line " << line << ": " << reason << "\n";
}

// Every line names a command and fits its params, before anything runs.
bool bindScript(const CliContext& context, const ParsedScript& parsed,
                std::vector<BoundLine>& bound) {
    for (const ScriptLine& line : parsed.lines) {
        BoundLine entry{line.number, findEditCommand(line.words.front().text), {}};
        // A quoted word is refused even when its text spells a command, so "undo" in quotes is
        // unknown while the bare word is found.
        if (entry.command == nullptr || line.words.front().quoted) {
            reportLine(context, line.number, "unknown command '" + line.words.front().text + "'");
            return false;
        }
        EditStatus status = bindArguments(*entry.command, line, entry.arguments);
        if (!status.ok()) {
            reportLine(context, line.number, status.reason());
            return false;
        }
        bound.push_back(std::move(entry));
    }
    return true;
}

}  // namespace

EditStatus runRecorded(EditContext& context, const EditCommand& command,
                       const EditArguments& arguments) {
    // Every command that changes the song is one step of the project
    // history, as in the program, so that undo and redo reach it.
    std::optional<StepRecording> step;
    // The step is opened before the command runs and lives until this function returns, so the
    // command's changes fall within its lifetime. Without an entry it stays empty and the command
    // runs unrecorded.
    if (const EditHistoryEntry* entry = historyEntryFor(command.name))
        step.emplace(context.project, entry->label, entry->facets, entry->scope);
    return command.run(context, arguments);
}

// Exit status 0 when OUT was written, 1 when IN or SCRIPT could not be read or
// OUT not written, 2 for a usage error or a script that stopped; then nothing
// is written.
int runEditCommand(CliContext& context) {
    if (context.args.size() != 2 && context.args.size() != 3) {
        context.err << kUsage;
        return 2;
    }
    const std::string& in = context.args[0];
    const std::string& out = context.args[1];
    // Checked before any reading, so that a whole script is not run for an OUT that has no format
    // to be written in.
    if (songFormatOf(out, false) == SongFormat::Unknown) {
        context.err << "trelvo-cli edit: \"" << out
                    << "\" needs the extension .trelvo, .mid or .midi\n";
        return 2;
    }
    std::string script;
    if (!readScript(context, script)) {
        context.err << "trelvo-cli edit: cannot read the script ";
        if (context.args.size() < 3 || context.args[2] == "-") {
            context.err << "from standard input\n";
        } else {
            context.err << '"' << context.args[2] << "\"\n";
        }
        return 1;
    }
    const ParsedScript parsed = parseEditScript(script);
    if (parsed.error) {
        reportLine(context, parsed.error->line, parsed.error->message);
        return 2;
    }
    std::vector<BoundLine> lines;
    if (!bindScript(context, parsed, lines)) return 2;

    // Declared before the project, which may close the editor as it goes.
    EditorSession editor;
    EditObserver observer(editor);
    EditRequester requester(context.err);
    Project project(requester, observer);
    bool opened = false;
    {
        // The inner block ends the redirection as soon as IN is read; the print commands below
        // need standard output back.
        DebugLinesToStandardError redirect;
        opened = openSong(project, in, portCheckingLoadOptions(context));
    }
    if (!opened) {
        context.err << "trelvo-cli edit: cannot read \"" << in << "\"\n";
        return 1;
    }
    EnvironmentSettings settings;
    readEnvironmentConfig(settings, context.paths);
    project.history.setLimits({undoStepsOf(settings), undoBytesOf(settings)});
    EditContext edit{project, editor, requester, context.out};
    for (const BoundLine& line : lines) {
        // Tested line by line rather than while binding, because earlier lines open and close the
        // editor.
        EditStatus status = line.command->needsEditor ? checkEditorOpen(edit) : EditStatus::done();
        if (!status.ok()) {
            reportLine(context, line.number, status.reason());
            return 2;
        }
        status = runRecorded(edit, *line.command, line.arguments);
        if (!status.ok()) {
            // What earlier lines printed is pushed out first, so that it appears ahead of the
            // message about the line that stopped the script.
            context.out.flush();
            reportLine(context, line.number, status.reason());
            return 2;
        }
    }
    if (!writeSong(project, out)) {
        context.err << "trelvo-cli edit: cannot write \"" << out << "\"\n";
        return 1;
    }
    return 0;
}

}  // namespace trelvo::cli
