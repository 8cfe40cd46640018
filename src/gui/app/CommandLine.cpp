/*
 * Sorts the words into a CommandLine in a single pass. The first error ends the pass and leaves
 * what was set before it in place, so error has to be looked at before the other fields.
 */
#include "gui/app/CommandLine.h"

#include <string_view>

namespace trelvo::gui {

CommandLine parseCommandLine(const std::vector<std::string>& words) {
    CommandLine line;
    // Starts at the first word, so the program's own name must not be in the list: it would count
    // as the file.
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        if (word == "--help" || word == "-h") {
            line.help = true;
        } else if (word == "--version") {
            line.version = true;
        } else if (word == "--new-instance") {
            line.newInstance = true;
        } else if (word == "--progdir" || word == "--midi") {
            if (i + 1 >= words.size()) {
                line.error = std::string(word) + " needs a value";
                return line;
            }
            if (word == "--progdir") {
                // Moving i on consumes the value, which would otherwise be read as the file.
                line.progdir = words[++i];
            } else {
                line.midiBackend = words[++i];
            }
        } else if (word.starts_with("-") && word.size() > 1) {
            line.error = "unknown option '" + std::string(word) + "'";
            return line;
        } else if (line.file) {
            line.error = "only one file can be opened";
            return line;
        } else {
            line.file = std::filesystem::path(word);
        }
    }
    return line;
}

}  // namespace trelvo::gui
