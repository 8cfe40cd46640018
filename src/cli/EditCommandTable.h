#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/EditScript.h"
#include "cli/EditStatus.h"
#include "model/SongUnits.h"

namespace trelvo::cli {

struct EditContext;

// What a command's argument may be. A number is a decimal integer within its
// range; a text is a quoted or a bare word; a choice is one of a set of
// words; a switch is an optional word that may close the line; a value is
// any word, checked by the command because its meaning depends on another
// argument.
enum class ParamKind : std::uint8_t { Number, Text, Choice, Switch, Value };

struct EditParam {
    std::string_view name;  // as the usage shows it: "T", "BPM"
    ParamKind kind = ParamKind::Number;
    std::int64_t minimum = 0;
    std::int64_t maximum = 0;
    std::string_view words{};  // Choice and Switch: the words, joined by '|'
};

EditParam number(std::string_view name, std::int64_t minimum, std::int64_t maximum);
EditParam text(std::string_view name);
EditParam choice(std::string_view name, std::string_view words);
EditParam optionalWord(std::string_view word);
EditParam value(std::string_view name);
// Numbers the commands share: a track (0..127, checked against the tracks in
// use when the command runs), an index in a track's list, a tick, a tick
// from 0 on.
EditParam trackParam(std::string_view name);
EditParam indexParam(std::string_view name);
EditParam tickParam(std::string_view name);
EditParam positionParam(std::string_view name);

// A checked argument: a number's value, a choice's index among its words or
// 1 for a switch that is present; the word as written.
struct EditArgument {
    std::int64_t number = 0;
    std::string text;
    bool quoted = false;
};
using EditArguments = std::vector<EditArgument>;

// A number argument as the type the model takes; the param's range makes
// the conversion exact.
inline int intOf(const EditArgument& argument) {
    return static_cast<int>(argument.number);
}
inline Tick tickOf(const EditArgument& argument) {
    return static_cast<Tick>(argument.number);
}

using EditRun = EditStatus (*)(EditContext&, const EditArguments&);

struct EditCommand {
    std::string_view name;
    std::vector<EditParam> params;
    EditRun run = nullptr;
    bool needsEditor = false;  // fails unless the editor shows a sequence
    // What the params alone can't say about the arguments, checked with them
    // before the script runs; none when they say it all.
    EditStatus (*check)(const EditArguments&) = nullptr;
};
using EditCommandList = std::vector<EditCommand>;

// Every command of the edit scripts.
const EditCommandList& editCommands();
// None for a name no command has.
const EditCommand* findEditCommand(std::string_view name);

// "usage: NAME PARAM..." for a command's error messages.
std::string usageOf(const EditCommand& command);

// Checks one word against a param: for a command whose value's meaning
// depends on another argument.
EditStatus bindArgument(const EditParam& param, const ScriptWord& word, EditArgument& argument);

// Checks a line's words after the name against the command's params; on
// success the arguments are filled in order, a missing switch counting 0.
EditStatus bindArguments(const EditCommand& command, const ScriptLine& line,
                         EditArguments& arguments);

// The command groups, each adding its commands to the list.
void addSelectionCommands(EditCommandList& commands);
void addSequenceMenuCommands(EditCommandList& commands);
void addTrackCommands(EditCommandList& commands);
void addSongCommands(EditCommandList& commands);
void addEditorCommands(EditCommandList& commands);
void addAutomationCommands(EditCommandList& commands);
void addScriptCommands(EditCommandList& commands);

}  // namespace trelvo::cli
