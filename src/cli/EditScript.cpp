/*
 * Turns the text of an edit script into numbered lines of words. parseEditScript cuts the text at
 * each newline and gives the piece to a fresh LineLexer, whose run hands over to quoted or bare by
 * the first character of a word. These methods share one position in the line and report trouble
 * as an optional message, where an empty optional means success. The first message ends the parse
 * and is stored with its line number beside the lines read so far.
 */
#include "cli/EditScript.h"

#include <cstddef>

namespace trelvo::cli {

namespace {

// The carriage return counts as a blank, so a script with CRLF line ends reads like one with plain
// newlines. The newline itself is missing here because parseEditScript has already cut it off.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads one line's words; the position moves past whatever it took.
class LineLexer {
public:
    explicit LineLexer(std::string_view line) : line_(line) {}

    std::optional<std::string> run(std::vector<ScriptWord>& words) {
        for (;;) {
            while (at_ < line_.size() && isBlank(line_[at_]))
                ++at_;
            if (at_ == line_.size() || line_[at_] == '#') return std::nullopt;
            ScriptWord word;
            // The flag is set before the text is read, so "" still yields a word: empty text with
            // quoted true.
            if (line_[at_] == '"') {
                word.quoted = true;
                if (auto error = quoted(word.text)) return error;
            } else if (auto error = bare(word.text)) {
                return error;
            }
            words.push_back(std::move(word));
        }
    }

private:
    std::optional<std::string> bare(std::string& text) {
        // A '#' ends the word even without a blank before it: ab#cd gives ab, and run then stops
        // at the '#'.
        while (at_ < line_.size() && !isBlank(line_[at_]) && line_[at_] != '#') {
            if (line_[at_] == '"') return "a quote inside a word";
            text.push_back(line_[at_++]);
        }
        return std::nullopt;
    }

    std::optional<std::string> quoted(std::string& text) {
        ++at_;  // the opening quote
        for (;;) {
            if (at_ == line_.size()) return "the text has no closing quote";
            const char c = line_[at_++];
            if (c == '"') break;
            if (c != '\\') {
                text.push_back(c);
                continue;
            }
            if (auto error = escape(text)) return error;
        }
        // Tested here because run would otherwise start a new word at once: "ab"cd is refused,
        // while "ab"#cd ends the line after ab.
        if (at_ < line_.size() && !isBlank(line_[at_]) && line_[at_] != '#')
            return "a word right after a closing quote";
        return std::nullopt;
    }

    std::optional<std::string> escape(std::string& text) {
        if (at_ == line_.size()) return "the text has no closing quote";
        const char c = line_[at_++];
        switch (c) {
            case 'n':
                text.push_back('\n');
                return std::nullopt;
            case 't':
                text.push_back('\t');
                return std::nullopt;
            case 'r':
                text.push_back('\r');
                return std::nullopt;
            case 'a':
                text.push_back('\a');
                return std::nullopt;
            case 'b':
                text.push_back('\b');
                return std::nullopt;
            case 'f':
                text.push_back('\f');
                return std::nullopt;
            case 'v':
                text.push_back('\v');
                return std::nullopt;
            case '\\':
            case '"':
            case '\'':
            case '?':
                text.push_back(c);
                return std::nullopt;
            // At most two digits are taken, unlike in C: \x41B gives the byte 0x41 and then a
            // plain B.
            case 'x': {
                int value = 0;
                int digits = 0;
                for (int d; digits < 2 && at_ < line_.size() && (d = hexDigit(line_[at_])) >= 0;
                     ++digits, ++at_)
                    value = value * 16 + d;
                if (digits == 0) return "\\x without hex digits";
                text.push_back(static_cast<char>(value));
                return std::nullopt;
            }
            default:
                break;
        }
        if (c >= '0' && c <= '7') {
            int value = c - '0';
            for (int digits = 1;
                 digits < 3 && at_ < line_.size() && line_[at_] >= '0' && line_[at_] <= '7';
                 ++digits, ++at_)
                value = value * 8 + (line_[at_] - '0');
            // Three octal digits can exceed a byte: \377 is 255 and passes, \400 is 256 and is
            // refused.
            if (value > 0xFF) return "an octal escape beyond \\377";
            text.push_back(static_cast<char>(value));
            return std::nullopt;
        }
        return std::string("unknown escape \\") + c;
    }

    std::string_view line_;
    std::size_t at_ = 0;
};

}  // namespace

ParsedScript parseEditScript(std::string_view script) {
    ParsedScript parsed;
    int number = 0;
    while (!script.empty()) {
        // Blank and comment lines are counted too, so the number is the line's place in the whole
        // script.
        ++number;
        // Without a newline, end is npos: substr takes the rest and remove_prefix empties the
        // script, which ends the loop.
        const std::size_t end = script.find('\n');
        const std::string_view line = script.substr(0, end);
        script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
        ScriptLine scriptLine{number, {}};
        if (auto error = LineLexer(line).run(scriptLine.words)) {
            parsed.error = ScriptError{number, std::move(*error)};
            return parsed;
        }
        if (!scriptLine.words.empty()) parsed.lines.push_back(std::move(scriptLine));
    }
    return parsed;
}

}  // namespace trelvo::cli
