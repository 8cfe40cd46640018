/*
 * Reads and writes the text form of a catalog, one `number = "text"` entry per line. Parsing cuts
 * the input into lines, checks each for valid UTF-8, splits it into number and quoted text, and
 * accepts it only if the number has a built-in text with the same placeholders. A line that fails
 * any step is noted by its number and skipped, so one bad line doesn't cost the rest. The writing
 * half uses only escapes that the reader understands.
 */
#include "catalog/CatalogFile.h"

#include <charconv>
#include <optional>

#include "catalog/BuiltinTexts.h"

namespace trelvo {

namespace {

// '\r' counts as blank, so lines that end in CR LF parse like the others.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view skipBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

// Takes the length from the lead byte, then gathers six bits from each following byte: C3 A9 gives
// (3 << 6) | 0x29 = 0xE9.
bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t minimum = 0;
        char32_t value = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, minimum = 0x80, value = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, minimum = 0x800, value = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, minimum = 0x10000, value = lead & 0x07;
        } else {
            return false;
        }
        // The text ends in the middle of a character; checking here keeps the loop below within
        // bounds.
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            value = (value << 6) | (next & 0x3F);
        }
        // `minimum` is the smallest value that needs this many bytes, so overlong forms fail: C0
        // 80 decodes to 0, below 0x80. Surrogates and values past the end of Unicode fail too.
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a quoted text with C escapes from the start of `line`; on success
// `line` is left behind the closing quote.
std::optional<std::string> readQuoted(std::string_view& line) {
    if (line.empty() || line.front() != '"') return std::nullopt;
    line.remove_prefix(1);
    std::string text;
    // Each round takes one character or one whole escape. On failure `line` stays partly consumed,
    // so the caller has to give the line up.
    while (!line.empty()) {
        char c = line.front();
        line.remove_prefix(1);
        if (c == '"') return text;
        if (c != '\\') {
            text.push_back(c);
            continue;
        }
        if (line.empty()) return std::nullopt;
        char escape = line.front();
        line.remove_prefix(1);
        switch (escape) {
            case 'n':
                text.push_back('\n');
                break;
            case 't':
                text.push_back('\t');
                break;
            case 'r':
                text.push_back('\r');
                break;
            case 'a':
                text.push_back('\a');
                break;
            case 'b':
                text.push_back('\b');
                break;
            case 'f':
                text.push_back('\f');
                break;
            case 'v':
                text.push_back('\v');
                break;
            case '\\':
            case '"':
            case '\'':
            case '?':
                text.push_back(escape);
                break;
            // Takes two digits at most, where C would take as many as follow: \x41BC is "A" and
            // then the plain text "BC".
            case 'x': {
                int value = 0;
                int digits = 0;
                while (!line.empty() && digits < 2 && hexDigit(line.front()) >= 0) {
                    value = value * 16 + hexDigit(line.front());
                    line.remove_prefix(1);
                    ++digits;
                }
                if (digits == 0) return std::nullopt;
                text.push_back(static_cast<char>(value));
                break;
            }
            default: {
                // Any escape not listed above must be octal; an unknown letter voids the text
                // instead of being copied.
                if (escape < '0' || escape > '7') return std::nullopt;
                int value = escape - '0';
                // Up to three octal digits, the first already read: \101 is 65, "A". Three digits
                // can reach 511, so \400 = 256 and above are refused as too large for a byte.
                for (int digits = 1;
                     digits < 3 && !line.empty() && line.front() >= '0' && line.front() <= '7';
                     ++digits) {
                    value = value * 8 + (line.front() - '0');
                    line.remove_prefix(1);
                }
                if (value > 0xFF) return std::nullopt;
                text.push_back(static_cast<char>(value));
                break;
            }
        }
    }
    return std::nullopt;  // no closing quote
}

struct Entry {
    int number;
    std::string text;
};

std::optional<Entry> parseEntry(std::string_view line) {
    line = skipBlanks(line);
    int number = -1;
    auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), number);
    // from_chars() accepts no leading blanks or plus sign, and reports a number too large for an
    // int as an error.
    if (error != std::errc() || end == line.data()) return std::nullopt;
    line.remove_prefix(static_cast<std::size_t>(end - line.data()));
    line = skipBlanks(line);
    if (line.empty() || line.front() != '=') return std::nullopt;
    line = skipBlanks(line.substr(1));
    auto text = readQuoted(line);
    if (!text) return std::nullopt;
    // Only blanks may follow the closing quote; even a # comment there voids the line.
    if (!skipBlanks(line).empty()) return std::nullopt;
    // An escape such as \0 can produce this byte, and the text would end early wherever it is used
    // as a C string.
    if (text->find('\0') != std::string::npos) return std::nullopt;
    return Entry{number, std::move(*text)};
}

// The argument-taking part of each conversion: length modifier and conversion
// letter. Flags, width and precision don't change what is read.
std::optional<std::vector<std::string>> placeholders(std::string_view text) {
    // "%-5ld of %s" gives "ld" and "s"; "100%%" gives an empty list, which is a valid result and
    // differs from nullopt.
    std::vector<std::string> found;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') continue;
        ++i;
        if (i < text.size() && text[i] == '%') continue;
        while (i < text.size() &&
               std::string_view("-+ #0'").find(text[i]) != std::string_view::npos)
            ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        if (i < text.size() && text[i] == '.') {
            ++i;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9')
                ++i;
        }
        std::string spec;
        // The length modifier is kept because it changes the argument's type: %d and %ld must not
        // pass as equal.
        while (i < text.size() &&
               std::string_view("hlLqjzt").find(text[i]) != std::string_view::npos)
            spec.push_back(text[i++]);
        // The text ended inside a conversion, as in "50%".
        if (i >= text.size()) return std::nullopt;
        const char conversion = text[i];
        if (std::string_view("diouxXeEfFgGaAcsp").find(conversion) == std::string_view::npos) {
            return std::nullopt;  // also '*', '$' and 'n'
        }
        spec.push_back(conversion);
        found.push_back(std::move(spec));
    }
    return found;
}

}  // namespace

// Order counts, since arguments are read in sequence: "%s %d" and "%d %s" differ. A text with a
// conversion that can't be read matches nothing, not even itself.
bool samePlaceholders(std::string_view a, std::string_view b) {
    auto first = placeholders(a);
    auto second = placeholders(b);
    return first && second && *first == *second;
}

CatalogFileContents parseCatalogFile(std::string_view text) {
    CatalogFileContents contents;
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Without a final newline the rest of the text is the last line, and removing all of it
        // ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // A UTF-8 byte order mark may open the file; left in place it would keep the first line
        // from parsing.
        if (lineNumber == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);

        std::string_view content = skipBlanks(line);
        if (content.empty() || content.front() == '#') continue;

        auto entry = isValidUtf8(line) ? parseEntry(line) : std::nullopt;
        auto builtin = entry ? builtinText(entry->number) : std::nullopt;
        // `builtin` is set only when `entry` is, so testing it first makes both dereferences
        // valid.
        if (!builtin || !samePlaceholders(*builtin, entry->text)) {
            contents.skippedLines.push_back(lineNumber);
            continue;
        }
        // When a number appears twice, the later valid line replaces the earlier one.
        contents.entries[entry->number] = std::move(entry->text);
    }
    return contents;
}

std::string escapeCatalogText(std::string_view text) {
    static constexpr char kOctal[] = "01234567";
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\n':
                escaped += "\\n";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\r':
                escaped += "\\r";
                break;
            case '"':
                escaped += "\\\"";
                break;
            case '\\':
                escaped += "\\\\";
                break;
            default: {
                const auto byte = static_cast<unsigned char>(c);
                // The unsigned value matters: bytes from 0x80 up are parts of UTF-8 characters and
                // must pass unchanged, but as a signed char they would be negative and land below
                // 0x20.
                if (byte < 0x20 || byte == 0x7F) {
                    // Always three digits, so a digit that follows in the text can't be drawn into
                    // the escape: byte 1 before "2" becomes \0012, which reads back as byte 1 and
                    // then "2". Byte 0x7F becomes \177.
                    escaped += '\\';
                    escaped += kOctal[(byte >> 6) & 7];
                    escaped += kOctal[(byte >> 3) & 7];
                    escaped += kOctal[byte & 7];
                } else {
                    escaped += c;
                }
            }
        }
    }
    return escaped;
}

std::string formatCatalogEntry(int number, std::string_view text) {
    return std::to_string(number) + " = \"" + escapeCatalogText(text) + "\"\n";
}

std::string formatBuiltinCatalog() {
    // Each heading line starts with #, so parseCatalogFile() passes over it without reporting it
    // as skipped.
    std::string file =
        "# Trelvo message catalog: the built-in English texts.\n"
        "# Copy to System/Catalogs/<language>/Trelvo.catalog and translate the quoted texts;\n"
        "# keep the numbers, the %d/%s placeholders, the \\n line breaks and the | button rows.\n";
    for (const BuiltinText& entry : builtinTexts())
        file += formatCatalogEntry(entry.number, entry.text);
    return file;
}

}  // namespace trelvo
