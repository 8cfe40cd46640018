#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trelvo::cli {

// One word of a script line; a quoted word is a text with its escapes
// resolved.
struct ScriptWord {
    std::string text;
    bool quoted = false;
};

// A line that holds a command: its number in the script (from 1) and its
// words, the command name first.
struct ScriptLine {
    int number = 0;
    std::vector<ScriptWord> words;
};

struct ScriptError {
    int line = 0;
    std::string message;
};

struct ParsedScript {
    std::vector<ScriptLine> lines;  // blank and comment-only lines left out
    std::optional<ScriptError> error;
};

// Splits an edit script into lines of words: words are separated by blanks
// (spaces, tabs), a word in double quotes is one text with C escapes, and '#'
// outside quotes comments out the rest of the line. Stops at the first
// malformed line.
ParsedScript parseEditScript(std::string_view script);

}  // namespace trelvo::cli
