/*
 * Holds the list of script commands and checks script words against it. The list is put together
 * once from the command groups, then searched by name; the command found supplies the params that
 * bindArguments matches to the line's words by position. Each word goes through bindArgument,
 * which turns it into a number, an index or plain text, or fails with a reason fit to show. Small
 * factories such as number and choice build the params that describe a command.
 */
#include "cli/EditCommandTable.h"

#include <charconv>
#include <cstddef>
#include <limits>

#include "platform/ui/Requester.h"

namespace trelvo::cli {

namespace {

EditCommandList buildTable() {
    EditCommandList commands;
    addSelectionCommands(commands);
    addSequenceMenuCommands(commands);
    addTrackCommands(commands);
    addSongCommands(commands);
    addEditorCommands(commands);
    addAutomationCommands(commands);
    addScriptCommands(commands);
    return commands;
}

// The index of a word among words joined by '|', or -1.
int indexOfWord(std::string_view words, std::string_view word) {
    const auto list = splitButtonLabels(words);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == word) return static_cast<int>(i);
    }
    return -1;
}

std::string choices(std::string_view words) {
    std::string listed;
    for (const std::string_view word : splitButtonLabels(words)) {
        if (!listed.empty()) listed += ", ";
        listed += word;
    }
    return listed;
}

}  // namespace

// Fills text and quoted before any check, so the kinds that accept any word need nothing more and
// a command's own check can repeat the word as written. A failure leaves the argument partly
// filled.
EditStatus bindArgument(const EditParam& param, const ScriptWord& word, EditArgument& argument) {
    argument.text = word.text;
    argument.quoted = word.quoted;
    const std::string name = std::string(param.name);
    switch (param.kind) {
        case ParamKind::Text:
        case ParamKind::Value:
            return EditStatus::done();
        case ParamKind::Choice:
        case ParamKind::Switch: {
            // A quoted word never matches a choice or switch. Choices count from 0: with the words
            // a|b|c, b gives 1.
            const int index = word.quoted ? -1 : indexOfWord(param.words, word.text);
            if (index < 0 && param.kind == ParamKind::Switch)
                return EditStatus::failed("the last word may only be " + name + ", not \"" +
                                          word.text + "\"");
            if (index < 0)
                return EditStatus::failed(name + " must be one of " + choices(param.words) +
                                          ", not \"" + word.text + "\"");
            argument.number = param.kind == ParamKind::Switch ? 1 : index;
            return EditStatus::done();
        }
        case ParamKind::Number:
            break;
    }
    const std::string& t = word.text;
    const char* first = t.data();
    const char* last = t.data() + t.size();
    // A sign of its own: "+5" is 5, "+-5" no number.
    if (last - first > 1 && *first == '+' && first[1] != '-') ++first;
    std::int64_t parsed = 0;
    // from_chars takes a minus but no plus, and stops at the first character it can't use, so
    // "12x" is caught by end != last. A value too large for 64 bits sets error and gets the same
    // message.
    const auto [end, error] = std::from_chars(first, last, parsed);
    if (word.quoted || t.empty() || error != std::errc() || end != last)
        return EditStatus::failed(name + " must be a whole number, not \"" + t + "\"");
    if (parsed < param.minimum || parsed > param.maximum)
        return EditStatus::failed(name + " must lie in " + std::to_string(param.minimum) + ".." +
                                  std::to_string(param.maximum) + ", not " + t);
    argument.number = parsed;
    return EditStatus::done();
}

EditParam number(std::string_view name, std::int64_t minimum, std::int64_t maximum) {
    return {name, ParamKind::Number, minimum, maximum, {}};
}

EditParam text(std::string_view name) {
    return {name, ParamKind::Text, 0, 0, {}};
}

EditParam choice(std::string_view name, std::string_view words) {
    return {name, ParamKind::Choice, 0, 0, words};
}

// The word doubles as the param's name, so usageOf shows it in brackets and a failed match names
// the word expected.
EditParam optionalWord(std::string_view word) {
    return {word, ParamKind::Switch, 0, 0, word};
}

EditParam value(std::string_view name) {
    return {name, ParamKind::Value, 0, 0, {}};
}

EditParam trackParam(std::string_view name) {
    return number(name, 0, kMaxTracks - 1);
}

EditParam indexParam(std::string_view name) {
    return number(name, 0, std::numeric_limits<int>::max());
}

EditParam tickParam(std::string_view name) {
    return number(name, std::numeric_limits<Tick>::min(), std::numeric_limits<Tick>::max());
}

EditParam positionParam(std::string_view name) {
    return number(name, 0, std::numeric_limits<Tick>::max());
}

// Built on the first call and unchanged afterwards, which is why findEditCommand may hand out
// pointers into it.
const EditCommandList& editCommands() {
    static const EditCommandList table = buildTable();
    return table;
}

const EditCommand* findEditCommand(std::string_view name) {
    for (const EditCommand& command : editCommands()) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

// For note-quantize this gives "usage: note-quantize MODE GRID [triplet]".
std::string usageOf(const EditCommand& command) {
    std::string usage = "usage: " + std::string(command.name);
    for (const EditParam& param : command.params) {
        usage += ' ';
        if (param.kind == ParamKind::Switch) {
            usage += '[' + std::string(param.name) + ']';
        } else if (param.kind == ParamKind::Choice) {
            usage += param.words;
        } else if (param.kind == ParamKind::Text) {
            usage += '"' + std::string(param.name) + '"';
        } else {
            usage += param.name;
        }
    }
    return usage;
}

EditStatus bindArguments(const EditCommand& command, const ScriptLine& line,
                         EditArguments& arguments) {
    arguments.clear();
    // Needs a line that holds at least the command's name. note-quantize has two required params
    // and one switch, so it takes 2 or 3 further words.
    const std::size_t given = line.words.size() - 1;
    std::size_t required = 0;
    for (const EditParam& param : command.params)
        required += param.kind == ParamKind::Switch ? 0 : 1;
    if (given < required || given > command.params.size())
        return EditStatus::failed(usageOf(command));
    for (std::size_t i = 0; i < command.params.size(); ++i) {
        EditArgument argument;
        if (i < given) {
            EditStatus bound = bindArgument(command.params[i], line.words[i + 1], argument);
            if (!bound.ok()) return bound;
        }
        // An omitted switch still gets an entry, with number 0, so commands may index the
        // arguments by param position without testing the size.
        arguments.push_back(std::move(argument));
    }
    return command.check != nullptr ? command.check(arguments) : EditStatus::done();
}

}  // namespace trelvo::cli
